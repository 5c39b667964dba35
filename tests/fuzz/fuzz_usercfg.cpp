// libs: vlm_core
// "user.cfg" of any bytes, with its protected passwords: read, saved and read again. Nothing
// stored leaves a password in the clear, and once saved the file is settled: saving what it
// reads back changes none of the choices or passwords.
#include "public/inifile.h"
#include "terminal/core/config/clientconfig.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString KeyFile()
{
    return Dir().filePath(QStringLiteral("user.key"));
}

bool WriteFile(const QString &Name, const QByteArray &Bytes)
{
    QFile f(Name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(Bytes) == Bytes.size();
}

QByteArray ReadFile(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        std::vector<QByteArray> seeds;
        QTemporaryDir dir;
        for (int i = 0; i < 2; ++i) {
            TClientConfig c(dir.path(), KeyFile());
            c.Load();
            c.lastuser = i ? "8001" : "\xD5\xC5\xC8\xFD"; // a GBK id
            c.UserList = {"8000", "8001"};
            c.SYSResourceFile = i ? "English.lng" : "Simplified.lng";
            c.savepassword = true;
            c.userpassword = "secret";
            c.ProxyIs = i + 1;
            c.ProxyHost = "proxy.example";
            c.ProxyPassword = "proxy-secret";
            QString error;
            c.Save(error);
            seeds.push_back(ReadFile(c.UserCfgFile()));
        }
        return seeds;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QString folder = Dir().path();
    if (!WriteFile(QDir(folder).filePath(QStringLiteral("user.cfg")), vlmfuzz::Bytes(data, size)))
        return 0;
    TClientConfig first(folder, KeyFile());
    first.Load();
    QString error;
    first.Save(error);
    const QByteArray saved = ReadFile(first.UserCfgFile());
    // The password the terminal keeps is stored protected. (Sections the terminal does not own are
    // kept as the file had them, whatever they hold.)
    if (!first.userpassword.isEmpty()) {
        TIniFile savedIni(QString{});
        savedIni.SetText(saved);
        for (const QByteArray &entry : savedIni.ReadSectionValues("userConfig")) {
            const qsizetype eq = entry.indexOf('=');
            const bool passwordEntry =
                eq > 0 && entry.left(eq).trimmed().compare("userpassword", Qt::CaseInsensitive) == 0;
            vlmfuzz::Check(!passwordEntry || entry.mid(eq + 1).trimmed() != first.userpassword.trimmed(),
                           "a password stored in the clear");
        }
    }

    // Once saved, the file is in its settled form: saving what it reads changes nothing more.
    TClientConfig second(folder, KeyFile());
    second.Load();
    second.Save(error);
    TClientConfig third(folder, KeyFile());
    third.Load();
    vlmfuzz::Check(third.UserList == second.UserList, "user ids changed by a save");
    vlmfuzz::Check(third.lastuser == second.lastuser, "last user changed by a save");
    vlmfuzz::Check(third.LastUserType == second.LastUserType && third.LastServer == second.LastServer
                       && third.LastNet == second.LastNet,
                   "choices changed by a save");
    vlmfuzz::Check(third.userpassword == second.userpassword, "user password changed by a save");
    vlmfuzz::Check(third.ProxyPassword == second.ProxyPassword, "proxy password changed by a save");
    vlmfuzz::Check(third.SYSResourceFile == second.SYSResourceFile, "language changed by a save");
    vlmfuzz::Check(third.ProxyHost == second.ProxyHost && third.ProxyPort == second.ProxyPort,
                   "proxy changed by a save");
    return 0;
}
