/*
 * Loads and saves the client's settings: the remembered users, language, proxy and passwords in
 * user.cfg, and in a debug run the server addresses from CntConfig.ini. Load reads the files first
 * and fills what is still empty or zero with defaults afterwards. Save drops values the ini format
 * cannot hold, passes the passwords through SecretBox and then updates the file. Connection turns
 * the current proxy settings and a given host into the settings of one connection.
 */
#include "terminal/core/config/clientconfig.h"

#include "public/gbktext.h"
#include "public/inifile.h"
#include "public/iniserializer.h"
#include "public/log.h"
#include "public/tools.h"
#include "terminal/core/config/secretbox.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Load takes CntConfig.ini into account while this is true, so it must be set before Load is
// called.
bool DebugRun = false;

VLM_DEFINE_FIELDS(TClientConfig, TPublishedObject, VLM_FIELD(VLM_Host), VLM_FIELD(Trade_Port), VLM_FIELD(Tick_Port),
                  VLM_FIELD(Tick_Interval), VLM_FIELD(TickCenter_Host), VLM_FIELD(TickCenter_Port), VLM_FIELD(ProxyIs),
                  VLM_FIELD(ProxyHost), VLM_FIELD(ProxyPort), VLM_FIELD(ProxyUser), VLM_FIELD(ProxyPassword))

namespace {

const char UserCfgName[] = "user.cfg";
const char CntConfigName[] = "CntConfig.ini";

const char SecUser[] = "userConfig";
// Reading and saving find the user list under exactly this spelling. Another one would leave the
// lists in existing files unread.
const char SecUserList[] = "userlisg";
const char SecNet[] = "NetSetting";
const char SecServer[] = "SvrConfig";
const char SecClient[] = "Client";

// The two password keys are also handed to SecretBox, with the same name for protecting and for
// opening. Keep both uses the same when changing one.
const char KeyUserPassword[] = "userpassword";
const char KeyFirewallPassword[] = "FirewallPassword";

const char DefaultHost[] = "127.0.0.1";
constexpr qint32 DefaultTradePort = 4791;
constexpr qint32 DefaultTickPort = 4792;
constexpr qint32 DefaultTickInterval = 500;
constexpr qint32 DefaultTickCenterPort = 4792;
constexpr qint32 DefaultSparePort = 4793;
constexpr qint32 DefaultProxyPort = 1080;
const char DefaultLanguage[] = "Simplified";

// A line break inside a value would end its line in the ini file, and the rest would be read as a
// line of its own.
bool holdsLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

} // namespace

// An empty folder means the program's own folder, and an empty key file the default one of
// SecretBox.
TClientConfig::TClientConfig(QString Folder, QString KeyFile)
    : m_folder(Folder.isEmpty() ? GetAppFolder() : std::move(Folder))
    , m_keyFile(KeyFile.isEmpty() ? SecretBox::defaultKeyFile() : std::move(KeyFile))
{
}

QString TClientConfig::UserCfgFile() const
{
    return QDir(m_folder).filePath(QLatin1String(UserCfgName));
}

QString TClientConfig::CntConfigFile() const
{
    return QDir(m_folder).filePath(QLatin1String(CntConfigName));
}

void TClientConfig::Load()
{
    // user.cfg is read second and assigns each proxy field, so its proxy settings replace those
    // from CntConfig.ini. The host and port fields of the servers are not read from user.cfg and
    // keep what was loaded here. The defaults come last, as they fill only gaps.
    if (DebugRun)
        TIniSerializer().LoadFromIni(CntConfigFile(), this, SecServer);
    ReadUserCfg();
    SetDefaults();
}

QByteArray TClientConfig::readPassword(const TIniFile &ini, const char *section, const char *key) const
{
    const QByteArray stored = ini.ReadString(section, key, QByteArray());
    SecretBox box(m_keyFile);
    QByteArray plain;
    QString error;
    // A password that cannot be opened does not stop the loading. The log names the key and the
    // reason, not the stored text.
    if (box.open(stored, key, plain, error) == SecretBox::OpenResult::Failed)
        Log(QStringLiteral("user.cfg: the stored %1 cannot be used (%2); it is read as empty")
                .arg(QLatin1String(key), error));
    return plain;
}

void TClientConfig::ReadUserCfg()
{
    const TIniFile ini(UserCfgFile());
    SYSResourceFile = ini.ReadString(SecUser, "SYSResourceFile", QByteArray());
    lastuser = ini.ReadString(SecUser, "lastuser", QByteArray());
    LastUserType = ini.ReadInteger(SecUser, "LastUserType", 0);
    LastServer = ini.ReadInteger(SecUser, "LastServer", 0);
    LastNet = ini.ReadInteger(SecUser, "LastNet", 0);

    // Emptied first so that a second Load does not add to the list of the first.
    UserList.clear();
    // The ids are the keys of the section; Save writes each id as both key and value.
    for (const QByteArray &id : ini.ReadSection(SecUserList)) {
        // A hand-edited key that could not be written back is not remembered, nor an id that is
        // there already (letter case ignored, as the file's keys are).
        const bool known = std::any_of(UserList.cbegin(), UserList.cend(), [&id](const QByteArray &u) {
            return QString::compare(FromGbk(u), FromGbk(id), Qt::CaseInsensitive) == 0;
        });
        if (IsStorableUserId(id) && !known)
            UserList.append(id);
    }

    // The proxy port gets its default only when the key gives no number of its own. SetDefaults
    // does not touch it, so a stored 0 stays 0.
    ProxyIs = ini.ReadInteger(SecNet, "FirewallTypes", 0);
    ProxyHost = ini.ReadString(SecNet, "FirewallHost", QByteArray());
    ProxyPort = ini.ReadInteger(SecNet, "FirewallPort", DefaultProxyPort);
    ProxyUser = ini.ReadString(SecNet, "FirewallUser", QByteArray());
    ProxyPassword = readPassword(ini, SecNet, KeyFirewallPassword);

    // Exactly "1" counts as true. Save writes an empty text for false.
    savepassword = ini.ReadString(SecUser, "savepassword", QByteArray()) == "1";
    userpassword = readPassword(ini, SecUser, KeyUserPassword);
}

// Empty text and 0 both count as not set. A Tick_Interval of 0 therefore becomes 500, and none of
// the numbers below can be kept at 0.
void TClientConfig::SetDefaults()
{
    auto text = [](QByteArray &field, const char *value) {
        if (field.isEmpty())
            field = value;
    };
    auto number = [](qint32 &field, qint32 value) {
        if (field == 0)
            field = value;
    };
    text(VLM_Host, DefaultHost);
    number(Trade_Port, DefaultTradePort);
    number(Tick_Port, DefaultTickPort);
    number(Tick_Interval, DefaultTickInterval);
    text(TickCenter_Host, DefaultHost);
    number(TickCenter_Port, DefaultTickCenterPort);
    number(SparePort, DefaultSparePort);
    text(SYSResourceFile, DefaultLanguage);
}

// An id is written as an ini key, so it must not hold the sign that ends a key or the brackets of
// a section header. A semicolon matters only at the start, where it marks a comment: " ;abc" is
// refused because spaces are trimmed first, "ab;c" is accepted.
bool TClientConfig::IsStorableUserId(const QByteArray &Id)
{
    const QByteArray t = Id.trimmed();
    if (t.isEmpty() || t.startsWith(';'))
        return false;
    return !Id.contains('=') && !Id.contains('[') && !Id.contains(']') && !holdsLineBreak(Id);
}

bool TClientConfig::Save(QString &Error)
{
    Error.clear();
    // One value that cannot be stored must not cost the user the other choices: it is left out
    // (and logged), everything else is written.
    auto skipped = [&Error](const QString &What) {
        Log(QStringLiteral("user.cfg: ") + What);
        // The caller gets the first problem; later ones are found in the log.
        if (Error.isEmpty())
            Error = What;
    };
    if (!lastuser.isEmpty() && !IsStorableUserId(lastuser)) {
        skipped(QStringLiteral("The user id \"%1\" cannot be remembered: a user id must not hold "
                               "\"=\", \"[\", \"]\", a line break or a leading \";\".")
                    .arg(FromGbk(lastuser)));
        // Cleared in the object as well, so the refused id is neither written as the last user nor
        // added to the list below.
        lastuser.clear();
    }
    // The new list is gathered apart, and UserList takes it over once it is complete.
    QByteArrayList users;
    for (const QByteArray &id : UserList) {
        if (IsStorableUserId(id))
            users.append(id);
        else
            skipped(QStringLiteral("The user id \"%1\" cannot be remembered and was left out.").arg(FromGbk(id)));
    }
    if (!lastuser.isEmpty()) {
        // The last user joins the list unless it is there in another letter case: with "Ann"
        // listed, "ann" adds no second entry. Names are compared as text after conversion from
        // GBK, not byte by byte.
        const bool known = std::any_of(users.cbegin(), users.cend(), [this](const QByteArray &u) {
            return QString::compare(FromGbk(u), FromGbk(lastuser), Qt::CaseInsensitive) == 0;
        });
        if (!known)
            users.append(lastuser);
    }
    // A setting with a line break is emptied in this object too, so the running program and the
    // file agree.
    for (QByteArray *text : {&SYSResourceFile, &ProxyHost, &ProxyUser}) {
        if (holdsLineBreak(*text)) {
            skipped(QStringLiteral("The setting \"%1\" holds a line break and was not stored.").arg(FromGbk(*text)));
            text->clear();
        }
    }

    SecretBox box(m_keyFile);
    // A failure here does not end the saving. It is logged and put into Error if that is still
    // empty, and the other settings are written all the same.
    auto protect = [&box, &Error](const QByteArray &plain, const char *key) {
        QByteArray stored;
        QString why;
        if (!box.protect(plain, key, stored, why)) {
            Log(QStringLiteral("user.cfg: the %1 is not stored (%2)").arg(QLatin1String(key), why));
            if (Error.isEmpty())
                Error = QStringLiteral("The password could not be protected and was not remembered: %1").arg(why);
        }
        return stored;
    };

    TIniFile ini(UserCfgFile());
    ini.WriteString(SecUser, "SYSResourceFile", SYSResourceFile);
    ini.WriteString(SecUser, "lastuser", lastuser);
    ini.WriteInteger(SecUser, "LastUserType", LastUserType);
    ini.WriteInteger(SecUser, "LastServer", LastServer);
    ini.WriteInteger(SecUser, "LastNet", LastNet);
    ini.WriteString(SecUser, "savepassword", savepassword ? QByteArray("1") : QByteArray());
    ini.WriteString(SecUser, KeyUserPassword, protect(userpassword, KeyUserPassword));

    UserList = users;
    // The section is emptied first, since writing alone would leave ids that are no longer in the
    // list.
    ini.EraseSection(SecUserList);
    for (const QByteArray &id : UserList)
        ini.WriteString(SecUserList, id, id);

    ini.WriteInteger(SecNet, "FirewallTypes", ProxyIs);
    ini.WriteString(SecNet, "FirewallHost", ProxyHost);
    ini.WriteInteger(SecNet, "FirewallPort", ProxyPort);
    ini.WriteString(SecNet, "FirewallUser", ProxyUser);
    ini.WriteString(SecNet, KeyFirewallPassword, protect(ProxyPassword, KeyFirewallPassword));

    QString reason;
    if (!ini.UpdateFile(&reason)) {
        // A failed write replaces any earlier message, because then none of the choices were
        // stored.
        Error = QStringLiteral("Unable to write to %1: %2").arg(UserCfgFile(), reason);
        return false;
    }
    // False can also mean that the file was written but some value was left out. Error tells the
    // two cases apart.
    return Error.isEmpty();
}

TConnectionSettings TClientConfig::Connection(const QByteArray &Host, int Port) const
{
    // The host is given for each connection, while the proxy is the one set now. The texts are
    // held as GBK bytes and converted here.
    return {FromGbk(Host), Port, ProxyIs, FromGbk(ProxyHost), ProxyPort, FromGbk(ProxyUser), FromGbk(ProxyPassword)};
}

bool TClientConfig::ReadDebugReport(const QString &Folder)
{
    const QString file = QDir(Folder).filePath(QLatin1String(CntConfigName));
    // A missing file means no debug run. The result is returned to the caller and does not change
    // DebugRun.
    if (!QFileInfo::exists(file))
        return false;
    return ReadIniBool(file, SecClient, "Debug", false);
}
