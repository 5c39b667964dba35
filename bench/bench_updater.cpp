// libs: vlm_updlogic
// The daily update check of an installation where nothing changed: 200 files, 100 MiB in all,
// every one up to date. Measures the MD5 pass of the update procedure against md5sum over
// the same files (both read from the page cache after the first round).
#include "bench/benchmain.h"
#include "updater/logic/ftpclient.h"
#include "updater/logic/updateitem.h"
#include "updater/logic/updateprocess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kFiles = 200;
// 104,857,600 / 200 = 524,288 bytes. The size must stay a multiple of 8, because Installation
// fills the data 8 bytes at a time.
constexpr qint64 kFileBytes = (qint64(100) << 20) / kFiles;

// No file needs the server: any call is a fault of the check.
class NoServer final : public TFtpClient
{
public:
    void SetLogin(const TLogin &) override {}
    bool Connect(QString &) override { std::abort(); }
    bool Size(const QByteArray &, qint64 &, QString &) override { std::abort(); }
    bool Get(const QByteArray &, qint64, const TSink &, QString &) override { std::abort(); }
    void Abort() override {}
    bool Aborted() const override { return false; }
};

// Ignores status updates, so no display work enters the measurement.
class NoView final : public TUpdateView
{
public:
    void ShowStatus(const QString &) override {}
    void SetStatusTimer(bool) override {}
};

// Writes the files to a temporary folder and lists each one with its matching checksum. The folder
// is removed when the object is destroyed.
struct Installation
{
    QTemporaryDir dir;
    TUpdateItems items;
    QStringList files;

    Installation()
    {
        // Must not be zero, as the shifts and xors below would then yield zero forever. The value
        // carries over from file to file, so the contents differ.
        quint64 seed = 0x9E3779B97F4A7C15ull;
        QByteArray data(kFileBytes, '\0');
        for (int f = 0; f < kFiles; ++f) {
            for (qsizetype i = 0; i < data.size(); i += 8) {
                seed ^= seed << 13;
                seed ^= seed >> 7;
                seed ^= seed << 17;
                memcpy(data.data() + i, &seed, 8);
            }
            const QByteArray name = "file" + QByteArray::number(f) + ".bin";
            // Spreads the files over ten folders of 20: file 37 becomes pack7/file37.bin.
            const QString sub = QStringLiteral("pack%1").arg(f % 10);
            const QString path = dir.filePath(sub + QLatin1Char('/') + QString::fromLatin1(name));
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
                std::abort();
            files << path;
            TUpdateItem *item = items.Add();
            item->SourcePath = "client";
            item->DesPath = sub.toLatin1();
            item->FileName = name;
            // Taken from the bytes just written, so the item agrees with the file on disk and
            // nothing has to be fetched.
            item->CheckSum = QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper();
        }
    }
};

// Built on the first call and kept until the program ends, so both benchmarks read the same files.
// They call it ahead of their loops, which keeps the writing out of the timings.
Installation &Shared()
{
    static Installation installation;
    return installation;
}

void BM_UpdateCheckNothingChanged(benchmark::State &state)
{
    Installation &inst = Shared();
    NoServer ftp;
    NoView view;
    // Built once and reused, so each iteration repeats the whole check on the same object. ftp and
    // view are declared earlier and outlive it.
    TUpdateProcess process(inst.dir.path(), TUpdateSource{}, inst.items, ftp, view);
    for (auto _ : state) {
        if (!process.UpdateAllFiles())
            state.SkipWithError("a file was not up to date");
    }
    state.SetBytesProcessed(state.iterations() * kFiles * kFileBytes);
}
BENCHMARK(BM_UpdateCheckNothingChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5sumSameFiles(benchmark::State &state)
{
    Installation &inst = Shared();
    for (auto _ : state) {
        QProcess md5sum;
        md5sum.setStandardOutputFile(QProcess::nullDevice());
        // One process gets all the files, so its start-up cost counts once per iteration.
        md5sum.start(QStringLiteral("/usr/bin/md5sum"), inst.files);
        // -1 waits without a limit; the default would give up after 30 seconds.
        if (!md5sum.waitForFinished(-1) || md5sum.exitCode() != 0)
            state.SkipWithError("md5sum failed");
    }
    state.SetBytesProcessed(state.iterations() * kFiles * kFileBytes);
}
// Wall-clock time is needed here: the hashing runs in a child process, whose CPU time is not
// counted for this one.
BENCHMARK(BM_Md5sumSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

VLM_BENCHMARK_MAIN(QCoreApplication)
