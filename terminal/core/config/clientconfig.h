#pragma once

#include "public/connectionsettings.h"
#include "public/publishedobject.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class TIniFile;

// True when the terminal was started with the DEBUG switch (set by the program entry). Load then
// takes the server settings from "CntConfig.ini" and the data module keeps them.
extern bool DebugRun;

// The terminal's connection settings and the user's choices of the login window.
//
// Files, both in the program folder (Folder):
//   "user.cfg"       the user's choices; read by Load, written by Save after a successful login.
//                    Sections "userConfig", "userlisg" (one key per remembered user id),
//                    "NetSetting" (the firewall); GBK text, CRLF line ends.
//   "CntConfig.ini"  hand-written debug settings, never written by the program: section
//                    "SvrConfig" (the published fields below, read only when DebugRun is set)
//                    and section "Client" key "Debug" (ReadDebugReport).
//
// The two passwords ("userpassword", "FirewallPassword") are stored protected (SecretBox,
// under the per-user key in KeyFile); in memory the fields hold the plain passwords.
//
//     TClientConfig config;                  // program folder, the user's key file
//     config.Load();
//     ... login window fills the user fields ...
//     QString error;
//     if (!config.Save(error)) showInfo(error);
class TClientConfig final : public TPublishedObject
{
public:
    VLM_DECLARE_FIELDS

    // Published: the keys of section "SvrConfig".
    QByteArray VLM_Host; // trade server and price feed host
    qint32 Trade_Port = 0;
    qint32 Tick_Port = 0;
    qint32 Tick_Interval = 0;   // carried and defaulted, read by no code
    QByteArray TickCenter_Host; // chart-history server
    qint32 TickCenter_Port = 0;
    qint32 ProxyIs = 0; // firewall type chosen in the login window, 0 for none
    QByteArray ProxyHost;
    qint32 ProxyPort = 0;
    QByteArray ProxyUser;
    QByteArray ProxyPassword;

    // Kept only in "user.cfg".
    QByteArray SYSResourceFile; // the language item chosen in the login window
    QByteArrayList UserList;    // user ids remembered by the login window
    QByteArray lastuser;        // the id to offer next time
    qint32 LastUserType = 0;    // 0 practice, 1 live
    qint32 LastServer = 0;
    qint32 LastNet = 0;
    bool savepassword = false;
    QByteArray userpassword;
    qint32 SparePort = 0; // a fourth port: defaulted, never stored, read by no code

    // Folder: where "user.cfg" and "CntConfig.ini" live (default: the program folder).
    // KeyFile: the per-user password key (default: SecretBox::defaultKeyFile()).
    explicit TClientConfig(QString Folder = QString(), QString KeyFile = QString());

    const QString &Folder() const { return m_folder; }
    QString UserCfgFile() const;
    QString CntConfigFile() const;

    // With DebugRun the published fields from "CntConfig.ini" [SvrConfig]; then ReadUserCfg;
    // then SetDefaults. Missing files and keys give the defaults; nothing is reported.
    void Load();
    // The user's choices and the firewall settings from "user.cfg".
    void ReadUserCfg();
    // Every field still empty or 0 gets its default.
    void SetDefaults();

    // Writes "user.cfg" (adding lastuser to UserList when missing, letter case ignored).
    // False with Error when something was not stored:
    //   - a user id that would break the file (holding "=", "[", "]", a line break or a leading
    //     ";") or a text holding a line break: that value is left out (logged; the field is
    //     emptied, the id leaves UserList), everything else is written;
    //   - a password that cannot be protected (the key file is unusable): everything else is
    //     written and that password is stored empty, never in clear;
    //   - the file cannot be written: "Unable to write to <file>: <the system's reason>".
    bool Save(QString &Error);

    // Host and port as given, with the proxy of the login window, as text for the sockets.
    TConnectionSettings Connection(const QByteArray &Host, int Port) const;

    // "Debug" of section "Client" of "CntConfig.ini" in Folder (False without the file).
    static bool ReadDebugReport(const QString &Folder);

    // True when Id can stand as a key of the ini file.
    static bool IsStorableUserId(const QByteArray &Id);

private:
    QByteArray readPassword(const TIniFile &ini, const char *section, const char *key) const;

    QString m_folder;
    QString m_keyFile;
};
