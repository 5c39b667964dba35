#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TFtpClient;
class TUpdateItem;
class TUpdateItems;

// Texts of the updater's window.
namespace UpdateTexts {
inline const QString Starting = QStringLiteral("系统正在启动. . . ");
inline const QString Checking = QStringLiteral("检查系统更新");
inline const QString Updating = QStringLiteral("正在更新");
inline const QString Done = QStringLiteral("更新完成.");
inline const QString Failed = QStringLiteral("更新失败.");
inline const QString AskInterrupt = QStringLiteral("程序正在更新,是否中断操作?");
// "%1" the program, "%2" the system's reason.
inline const QString CannotStart = QStringLiteral("无法启动程序 %1: %2");
inline const QString AlreadyRunning = QStringLiteral("系统正在更新, 请等待正在进行的更新结束.");

// The next frame of the status animation: "正在更新" grows by " ." up to three dots; any other
// text (three dots included) starts again at "正在更新".
QString NextStatusFrame(const QString &current);
} // namespace UpdateTexts

// What the update procedure tells its window, on the thread that runs the procedure.
class TUpdateView
{
public:
    virtual ~TUpdateView() = default;
    virtual void ShowStatus(const QString &text) = 0;
    virtual void SetStatusTimer(bool on) = 0;
};

// Where the update comes from: the distribution's update server and list names, and the
// installation's FTP password.
struct TUpdateSource
{
    QByteArray Host;
    int Port = 21;
    QByteArray AdminUpdateFile;
    QByteArray ClientUpdateFile;
    QByteArray ManageUpdateFile;
    QByteArray Password;
};

// The update of one installation: fetch the list that fits it, bring every listed file up to
// date by MD5, then start the installed program with its switch. Runs on a worker thread; the
// view hears about it, and the FTP client's Abort() stops it from any thread.
//
// A file is fetched into a temporary file beside it, checked, and only then renamed over the
// old one, so a failed, refused or aborted download never leaves a broken file under the real
// name. A local file is deleted only when the server states a size of 0 for it; a size the
// server does not state (missing, refused, unknown) fails the entry and keeps the file. Every
// failure writes one log line naming the step or the entry and the cause; every deletion and
// replacement one line naming the file.
class TUpdateProcess final
{
public:
    // Starts Program with Arguments in WorkingFolder, without a shell; false with the system's
    // reason in Why when it could not.
    using TStarter = std::function<bool(const QString &program, const QStringList &arguments,
                                        const QString &workingFolder, QString &why)>;

    static constexpr const char *FtpUser = "jfiniau";
    static constexpr qint64 MaxListBytes = 16 << 20;
    static constexpr qint64 MaxFileBytes = qint64(2) << 30;
    static inline const QString StartSwitch = QStringLiteral("-VLMUM");

    TUpdateProcess(QString programFolder, TUpdateSource source, TUpdateItems &items, TFtpClient &ftp,
                   TUpdateView &view);

    // Fetches the list and updates the files; shows the closing status ("更新完成." or the
    // failure text). Does not start the program. Never throws.
    bool RunUpdate();
    bool FetchUpdateList();
    bool UpdateAllFiles();
    bool UpdateOneFile(const TUpdateItem &item, int index);

    // Which list the installation fetches: the administration program's, else the terminal's,
    // else the management program's.
    QByteArray ChooseUpdateList() const;
    // Which program is started afterwards (full path): administration, else management, else
    // the terminal.
    QString ChooseProgram() const;
    // Starts ChooseProgram() with the start switch from the program folder; false with the
    // system's reason in Why when it could not.
    bool RestartProgram(const TStarter &start, QString &why) const;
    static bool StartDetached(const QString &program, const QStringList &arguments, const QString &workingFolder,
                              QString &why);

private:
    bool HasProgram(const QString &name) const;
    bool Fail(const TUpdateItem &item, int index, const QString &why) const;

    QString m_folder;
    TUpdateSource m_source;
    TUpdateItems &m_items;
    TFtpClient &m_ftp;
    TUpdateView &m_view;
};
