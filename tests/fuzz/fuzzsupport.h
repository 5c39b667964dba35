#pragma once

// Shared by the fuzz targets: silence (the fuzzer runs millions of inputs; a target prints
// nothing per input), a check that stops the run with a message, and the writing of a target's
// seed inputs, made with the project's own encoders:
//
//     VLM_WRITE_SEEDS=tests/fuzz/corpus/fuzz_language build-fuzz/tests/fuzz/fuzz_language -runs=0
//
// writes the seeds into that folder (the committed corpus) before the run.

#include "public/log.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace vlmfuzz {

// Qt's messages are dropped and the log goes nowhere, for the whole run.
inline void Quiet()
{
    static const bool once = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        static LogFileRedirect nowhere(QStringLiteral("/dev/null"));
        return true;
    }();
    (void)once;
}

// A property the input broke: printed once, then the run stops (the fuzzer keeps the input).
[[noreturn]] inline void Fail(const char *What)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", What);
    std::abort();
}

inline void Check(bool Holds, const char *What)
{
    if (!Holds)
        Fail(What);
}

// When VLM_WRITE_SEEDS names a folder, the seeds are written into it as seed-1, seed-2, ...
inline void WriteSeeds(const std::function<std::vector<QByteArray>()> &Make)
{
    const char *dir = std::getenv("VLM_WRITE_SEEDS");
    if (!dir || !*dir)
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    int n = 0;
    for (const QByteArray &seed : Make()) {
        QFile f(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("seed-%1").arg(++n)));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(seed);
    }
}

inline QByteArray Bytes(const uint8_t *Data, size_t Size)
{
    return QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size));
}

} // namespace vlmfuzz
