// libs: vlm_updlogic
// The update list from the server: any bytes decode into entries (or stop at a bad one), and
// every entry's names are checked as the updater checks them. An accepted local name lies inside
// the program folder, with no empty part; an accepted server name has no empty part either.
#include "public/serializer.h"
#include "tests/fuzz/fuzzsupport.h"
#include "updater/logic/updateitem.h"
#include "updater/logic/updatepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray ListOf(const std::vector<std::array<QByteArray, 3>> &Entries)
{
    TUpdateItems items;
    for (const auto &e : Entries) {
        TUpdateItem *i = items.Add();
        i->SourcePath = e[0];
        i->DesPath = e[1];
        i->FileName = e[2];
        i->CheckSum = "0123456789abcdef0123456789abcdef";
        i->FileSize = 10;
    }
    return TSerializer::EncodeCollection(items);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        return std::vector<QByteArray>{
            ListOf({{"\\update\\client", "", "vlmterm"}, {"update/skin", "skin\\blue", "a.png"}}),
            ListOf({{"up", "\xB8\xFC\xD0\xC2", "a\x81\\"}, {"up\x81", "lang", "//b.lng"}}),
            ListOf({{"..", "..\\x", "a.txt"}, {"", "C:\\x", "\\\\server\\share"}}),
        };
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static QTemporaryDir dir;
    static const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    TUpdateItems items;
    items.ReadFromBuf(reinterpret_cast<const char *>(data), qsizetype(size), true, false);
    for (int i = 0; i < items.Count(); ++i) {
        const TUpdateItem *item = items.Items(i);
        QString local, why;
        if (UpdatePaths::LocalName(dir.path(), item->DesPath, item->FileName, local, why)) {
            vlmfuzz::Check(local.startsWith(folder + QLatin1Char('/')), "a local name outside the folder");
            vlmfuzz::Check(QDir::cleanPath(local) == local, "a local name that is not clean");
            vlmfuzz::Check(!local.endsWith(QLatin1Char('/')), "a local name ending in a separator");
        } else {
            vlmfuzz::Check(!why.isEmpty(), "a refusal without a reason");
        }
        QByteArray remote;
        if (UpdatePaths::RemoteName(item->SourcePath, item->FileName, remote, why)) {
            vlmfuzz::Check(!remote.contains("//") && !remote.startsWith('/') && !remote.endsWith('/'),
                           "a server name with an empty part");
        }
    }
    return 0;
}
