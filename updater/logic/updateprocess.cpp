/*
 * Brings one installation up to date over FTP and starts its program afterwards. RunUpdate()
 * drives the transfer: FetchUpdateList() logs in and fills m_items, then UpdateAllFiles() hands
 * the entries in order to UpdateOneFile(), which compares MD5 sums and replaces what differs. The
 * first entry that fails ends the run, while files replaced before it stay replaced. Failures
 * travel upwards as false, with the cause logged where it occurred. RestartProgram() is a separate
 * call and looks at the program folder as it stands at that moment.
 */
#include "updater/logic/updateprocess.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "public/md5.h"
#include "public/programfiles.h"
#include "updater/logic/ftpclient.h"
#include "updater/logic/updateitem.h"
#include "updater/logic/updatepaths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <exception>

#include <unistd.h>

namespace UpdateTexts {

// Keeps no counter: the shown text is itself the state, so a status set in between, such as
// Checking, simply restarts the cycle.
QString NextStatusFrame(const QString &current)
{
    const QString dot = QStringLiteral(" .");
    if (current == Updating || current == Updating + dot || current == Updating + dot + dot)
        return current + dot;
    return Updating;
}

} // namespace UpdateTexts

namespace {

// Program files that must be runnable when they arrive new; a file that is replaced keeps the
// permissions it had.
bool IsProgramFile(const QString &localName)
{
    const QString name = QFileInfo(localName).fileName();
    return name == ProgramFiles::Terminal || name == ProgramFiles::Updater || name == ProgramFiles::UpdaterNew
        || name == ProgramFiles::Admin || name == ProgramFiles::Manager;
}

} // namespace

TUpdateProcess::TUpdateProcess(QString programFolder, TUpdateSource source, TUpdateItems &items, TFtpClient &ftp,
                               TUpdateView &view)
    : m_folder(std::move(programFolder))
    , m_source(std::move(source))
    , m_items(items)
    , m_ftp(ftp)
    , m_view(view)
{
}

bool TUpdateProcess::RunUpdate()
{
    bool ok = false;
    try {
        // Files are touched only after the list step succeeds. A missing or empty list also counts
        // as success, and the loop then runs over what m_items already holds.
        ok = FetchUpdateList();
        if (ok)
            ok = UpdateAllFiles();
    } catch (const std::exception &e) {
        // An exception during a download unwinds the uncommitted QSaveFile, which drops its
        // temporary file, so the old file is still in place here.
        Log(QStringLiteral("update: stopped by an error: %1").arg(QString::fromLocal8Bit(e.what())));
        ok = false;
    } catch (...) {
        Log("update: stopped by an unknown error");
        ok = false;
    }
    // The animation would overwrite the closing text.
    m_view.SetStatusTimer(false);
    m_view.ShowStatus(ok ? UpdateTexts::Done : UpdateTexts::Failed);
    return ok;
}

bool TUpdateProcess::FetchUpdateList()
{
    m_ftp.SetLogin({FtpUser, m_source.Password, m_source.Host, m_source.Port});
    m_view.ShowStatus(UpdateTexts::Checking);
    if (m_source.Password.isEmpty()) {
        Log("update: no FTP password is set for this installation");
        return false;
    }
    QString error;
    if (!m_ftp.Connect(error)) {
        Log(QStringLiteral("update: login at %1:%2 failed: %3")
                .arg(QString::fromLatin1(m_source.Host))
                .arg(m_source.Port)
                .arg(error));
        return false;
    }

    const QByteArray listName = ChooseUpdateList();
    QByteArray remote;
    QString why;
    if (!UpdatePaths::RemoteName(QByteArray(), listName, remote, why)) {
        Log(QStringLiteral("update: the update list name \"%1\" is unusable: %2").arg(FromGbk(listName), why));
        return false;
    }
    qint64 size = 0;
    if (!m_ftp.Size(remote, size, error)) {
        Log(QStringLiteral("update: size of the update list %1 unknown: %2").arg(FromGbk(remote), error));
        return false;
    }
    // Size() returned true, yet size may still hold one of the client's special values instead of
    // a byte count, so those are sorted out before the limit is applied.
    if (size == 0 || size == TFtpClient::NoSuchFile)
        return true; // no list or an empty one: nothing to update
    if (size == TFtpClient::SizeNotStated) {
        // Nothing is deleted on the list's account: fetch it all the same, within the cap.
        Log(QStringLiteral("update: the size of the update list %1 is not stated (%2); it is fetched all the same")
                .arg(FromGbk(remote), error));
    } else if (size > MaxListBytes) {
        Log(QStringLiteral("update: the update list %1 has %2 bytes, more than %3")
                .arg(FromGbk(remote))
                .arg(size)
                .arg(MaxListBytes));
        return false;
    }
    QByteArray data;
    // The cap is passed again because the size may be unstated, and then the comparison above
    // never ran.
    if (!m_ftp.GetToMemory(remote, MaxListBytes, data, error)) {
        Log(QStringLiteral("update: download of the update list %1 failed: %2").arg(FromGbk(remote), error));
        return false;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    if (!m_items.LoadFromStream(&buffer)) {
        Log(QStringLiteral(
                "update: the update list %1 holds a bad record after entry %2; the entries before it are used")
                .arg(FromGbk(remote))
                .arg(m_items.Count()));
    }
    return true;
}

bool TUpdateProcess::UpdateAllFiles()
{
    m_view.SetStatusTimer(true);
    for (int i = 0; i < m_items.Count(); ++i) {
        // A copy: the list is not touched while a file is fetched, but an entry is small.
        const TUpdateItem item(*m_items.Items(i));
        // The index counts from 1 for the log. A run that stopped early can be repeated: entries
        // already replaced match their MD5 next time and are skipped.
        if (!UpdateOneFile(item, i + 1)) {
            m_view.SetStatusTimer(false);
            return false;
        }
    }
    m_view.SetStatusTimer(false);
    return true;
}

bool TUpdateProcess::Fail(const TUpdateItem &item, int index, const QString &why) const
{
    // The three texts go into one arg() call, which fills them in a single pass; chained calls
    // would treat a "%4" inside a file name as a placeholder.
    Log(QStringLiteral("update: entry %1 \"%2\" (folder \"%3\"): %4")
            .arg(index)
            .arg(FromGbk(item.FileName), FromGbk(item.DesPath), why));
    return false;
}

bool TUpdateProcess::UpdateOneFile(const TUpdateItem &item, int index)
{
    if (m_ftp.Aborted())
        return Fail(item, index, QStringLiteral("aborted"));
    QByteArray remote;
    QString local, why;
    if (!UpdatePaths::RemoteName(item.SourcePath, item.FileName, remote, why)
        || !UpdatePaths::LocalName(m_folder, item.DesPath, item.FileName, local, why)) {
        return Fail(item, index, QStringLiteral("refused: ") + why);
    }
    // toHex() yields lower-case digits, so a listed " 9AF0" has to become "9af0" before it can
    // match.
    const QByteArray wanted = item.CheckSum.trimmed().toLower();

    const QFileInfo info(local);
    // exists() follows links and is false for a dangling one; isSymLink() counts it as present, so
    // an empty server copy removes the link too.
    const bool exists = info.exists() || info.isSymLink();
    if (info.isDir())
        return Fail(item, index, QStringLiteral("a folder has the file's name"));
    if (exists) {
        // An empty sum never counts as a match, not even against an empty checksum in the list.
        const QByteArray current = GetFileMD5(local);
        if (!current.isEmpty() && current == wanted)
            return true; // up to date
    }

    qint64 size = 0;
    QString error;
    if (!m_ftp.Size(remote, size, error))
        return Fail(item, index, QStringLiteral("size of %1 unknown: %2").arg(FromGbk(remote), error));
    if (size < 0) {
        // Not a size of 0: the file may well be there under another spelling or behind rights.
        // The local copy stays and the update stops here, as for a failed download.
        return Fail(item, index,
                    QStringLiteral("the server states no size for %1 (%2); the local file is kept")
                        .arg(FromGbk(remote), error));
    }
    if (size == 0) {
        // The server's copy is empty: an outdated local copy goes, nothing takes its place.
        if (exists) {
            QFile old(local);
            if (!old.remove())
                return Fail(item, index,
                            QStringLiteral("the outdated file cannot be deleted: %1").arg(old.errorString()));
            Log(QStringLiteral("update: entry %1: deleted the outdated %2, the server's copy is empty")
                    .arg(index)
                    .arg(local));
        }
        return true;
    }
    if (size > MaxFileBytes)
        return Fail(item, index,
                    QStringLiteral("the server announces %1 bytes, more than %2").arg(size).arg(MaxFileBytes));

    const QString folder = QFileInfo(local).path();
    // mkpath() also succeeds for an existing folder. It must come first because QSaveFile creates
    // its temporary file there.
    if (!QDir().mkpath(folder))
        return Fail(item, index, QStringLiteral("the folder cannot be created"));
    QSaveFile out(local);
    // With the fallback on, a folder that admits no new file would make QSaveFile write straight
    // into the target, and a broken download would damage it.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return Fail(item, index, QStringLiteral("cannot write beside the file: %1").arg(out.errorString()));
    QCryptographicHash md5(QCryptographicHash::Md5);
    QString writeError;
    // Each block is hashed as it arrives, so the sum covers the received bytes without reading the
    // file back. A short write returns false, and its reason is kept apart from the client's own
    // error.
    const bool got = m_ftp.Get(
        remote, size,
        [&](const char *data, qint64 len) {
            md5.addData(QByteArrayView(data, len));
            if (out.write(data, len) == len)
                return true;
            writeError = out.errorString(); // the system's reason: "File too large", "No space left"
            return false;
        },
        error);
    if (!got) {
        out.cancelWriting();
        if (!writeError.isEmpty())
            error += QStringLiteral(": ") + writeError;
        return Fail(item, index, QStringLiteral("download of %1 failed: %2").arg(FromGbk(remote), error));
    }
    const QByteArray received = md5.result().toHex();
    // Compared before commit(), while the old file is still untouched. An entry with an empty
    // checksum cannot pass, since received has 32 digits.
    if (received != wanted) {
        out.cancelWriting();
        return Fail(item, index,
                    QStringLiteral("the downloaded file has MD5 %1, the list says %2")
                        .arg(QString::fromLatin1(received), QString::fromLatin1(item.CheckSum)));
    }
    // Set on the temporary file before the rename, so the program is runnable from the moment it
    // appears under its name.
    if (!exists && IsProgramFile(local))
        out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    if (!out.commit())
        return Fail(item, index, QStringLiteral("the file cannot be replaced: %1").arg(out.errorString()));
    Log(QStringLiteral("update: entry %1: %2 %3 (MD5 %4)")
            .arg(index)
            .arg(exists ? QStringLiteral("replaced") : QStringLiteral("installed"), local,
                 QString::fromLatin1(received)));
    return true;
}

bool TUpdateProcess::HasProgram(const QString &name) const
{
    return QFileInfo(m_folder + QLatin1Char('/') + name).isFile();
}

// The order matters when several programs are installed: with Terminal and Manager but no Admin
// this picks ClientUpdateFile, while ChooseProgram() picks Manager. With none present
// ManageUpdateFile is the default.
QByteArray TUpdateProcess::ChooseUpdateList() const
{
    if (HasProgram(ProgramFiles::Admin))
        return m_source.AdminUpdateFile;
    if (HasProgram(ProgramFiles::Terminal))
        return m_source.ClientUpdateFile;
    return m_source.ManageUpdateFile;
}

QString TUpdateProcess::ChooseProgram() const
{
    // The terminal is the default and is not looked for, so the returned path may not exist; the
    // starter has to report that.
    QString name = ProgramFiles::Terminal;
    if (HasProgram(ProgramFiles::Admin))
        name = ProgramFiles::Admin;
    else if (HasProgram(ProgramFiles::Manager))
        name = ProgramFiles::Manager;
    return m_folder + QLatin1Char('/') + name;
}

bool TUpdateProcess::RestartProgram(const TStarter &start, QString &why) const
{
    const QString program = ChooseProgram();
    why.clear();
    const bool started = start(program, {StartSwitch}, m_folder, why);
    if (!started) {
        // The text was cleared before the call, so an empty one means the starter gave no reason.
        if (why.isEmpty())
            why = QStringLiteral("Unknown error");
        Log(QStringLiteral("update: %1 could not be started: %2").arg(program, why));
    }
    return started;
}

bool TUpdateProcess::StartDetached(const QString &program, const QStringList &arguments, const QString &workingFolder,
                                   QString &why)
{
    // The system's own words for the usual causes, before QProcess turns them into its own.
    const QByteArray path = QFile::encodeName(program);
    // access() does no PATH search, so program has to be a path. errno is read at once, before
    // another call can change it; a missing file gives "No such file or directory".
    if (::access(path.constData(), X_OK) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    if (process.startDetached())
        return true;
    why = process.errorString();
    return false;
}
