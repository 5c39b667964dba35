#pragma once

#include <QCoreApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <ctime>
#include <type_traits>

namespace vlmbench {

// A CPU clock in seconds. The side-by-side benchmarks time each side by the CPU time of their
// thread (CLOCK_THREAD_CPUTIME_ID), so that other programs sharing the core count against neither.
inline double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace vlmbench

// The main() of every benchmark program: the Qt application the measured code needs (a GUI
// one runs on the offscreen platform unless another is set), then Google Benchmark.
template <class Application> int RunBenchmarks(int argc, char **argv)
{
    if constexpr (!std::is_same_v<Application, QCoreApplication>) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#define VLM_BENCHMARK_MAIN(Application)                                                                                \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        return RunBenchmarks<Application>(argc, argv);                                                                 \
    }
