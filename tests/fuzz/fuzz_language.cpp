// libs: vlm_core
// Language files: a text table read from a file of any bytes, completed with the built-in
// texts, and its texts used as the windows use them — "%s"/"%d" texts filled by the one safe
// formatter, which never takes a translated text as a format it does not fit.
#include "public/serializer.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/config/textformat.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray Table(const QList<QList<QByteArray>> &Entries)
{
    TSYSResources t;
    for (const QList<QByteArray> &e : Entries)
        t.AddResource(e[0], e[1], e[2], true);
    return TSerializer::EncodeCollection(t);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        return std::vector<QByteArray>{
            Table({{"", "ResSigoffSysConfirmMessage", "Quit %s ?"}, {"", "Bid", "Bid"}}),
            Table({{"", "ResSigoffSysConfirmMessage", "%d %s %s %x"}, {"TfrmMain", "Caption", "Main"}}),
            Table({{"", "30008", "No margin: %s"}, {"TZKRateGrid", "TZKRateGrid_GridTitle(2)", "Ask"}}),
        };
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("English.lng"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    TSYSResources table;
    table.FileName = file;
    table.LoadFromFile();
    // The texts as the windows use them: a translated text that does not fit its arguments (an
    // empty one included) gives way to the built-in text.
    const QByteArray quit = table.FormatResource({}, "ResSigoffSysConfirmMessage", "", {QByteArray("vlmterm")});
    vlmfuzz::Check(quit.contains("vlmterm"), "the program's name is not in the quit question");
    for (int i = 0; i < table.Count() && i < 64; ++i) {
        const TResItem *item = table.Items(i);
        QByteArray out;
        const TextArgs args{QByteArray("x"), 42};
        if (TextFormat::tryFormat(item->Resource, args, out))
            vlmfuzz::Check(TextFormat::fits(item->Resource, args), "formatted a text that does not fit");
        (void)table.FormatResource(item->ClassId, item->ResID, "default %s", {QByteArray("y")});
        (void)table.ErrorText(item->ResID.toInt());
    }
    (void)table.GridTitle("TZKRateGrid", 2, "Ask");
    (void)table.GetLanguage();
    return 0;
}
