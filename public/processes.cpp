#include "public/processes.h"

#include "public/tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

QString ExeLink(qint64 pid)
{
    return QStringLiteral("/proc/%1/exe").arg(pid);
}

// The target path of /proc/<pid>/exe; a replaced or deleted file keeps its old path there with
// " (deleted)" added, which still names the program we look for.
QString ExecutablePath(qint64 pid)
{
    char buf[4096];
    const QByteArray link = ExeLink(pid).toLocal8Bit();
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf)
        return {};
    QString path = QFile::decodeName(QByteArray(buf, static_cast<qsizetype>(n)));
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

// The form of a program path that /proc shows: links and "." / ".." resolved.
QString CanonicalProgramPath(const QString &name, const QString &folder)
{
    const QString dir = folder.isEmpty() ? GetAppFolder() : folder;
    const QString path = QFileInfo(name).isAbsolute() ? name : QDir(dir).filePath(name);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // The file is gone (replaced while running): resolve its folder at least.
    const QFileInfo info(path);
    const QString canonicalDir = QFileInfo(info.path()).canonicalFilePath();
    return QDir::cleanPath((canonicalDir.isEmpty() ? info.path() : canonicalDir) + QLatin1Char('/') + info.fileName());
}

std::vector<qint64> ProcessIds()
{
    std::vector<qint64> ids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (ok && pid > 0)
            ids.push_back(pid);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A handle on one process, so that a signal can never reach another process that got the same
// id after the first one ended.
class ProcessHandle final
{
public:
    explicit ProcessHandle(qint64 pid) : m_pid(pid)
    {
#ifdef SYS_pidfd_open
        m_fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (m_fd < 0 && errno == ESRCH)
            m_gone = true;
#endif
        if (m_fd < 0 && !m_gone && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            m_gone = true;
    }
    ~ProcessHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;

    bool exists() const
    {
        return !m_gone;
    }

    bool signal(int sig) const
    {
#ifdef SYS_pidfd_send_signal
        if (m_fd >= 0)
            return ::syscall(SYS_pidfd_send_signal, m_fd, sig, nullptr, 0) == 0;
#endif
        return ::kill(static_cast<pid_t>(m_pid), sig) == 0;
    }

    // True when the process ended within timeoutMs.
    bool waitForEnd(int timeoutMs) const
    {
        if (m_fd >= 0) {
            pollfd p{m_fd, POLLIN, 0};
            int rc;
            do
                rc = ::poll(&p, 1, timeoutMs);
            while (rc < 0 && errno == EINTR);
            return rc > 0;
        }
        for (int waited = 0;; waited += 10) {
            if (hasEnded())
                return true;
            if (waited >= timeoutMs)
                return false;
            ::usleep(10000);
        }
    }

private:
    // Without a handle: gone, or a zombie that only waits for its parent.
    bool hasEnded() const
    {
        if (::kill(static_cast<pid_t>(m_pid), 0) != 0 && errno == ESRCH)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && close + 2 < line.size() && line[close + 2] == 'Z';
    }

    qint64 m_pid;
    int m_fd = -1;
    bool m_gone = false;
};

} // namespace

QString GetProcessFileName(qint64 processId, bool fullPath)
{
    if (processId <= 0)
        return {};
    const QString path = ExecutablePath(processId);
    if (path.isEmpty() || fullPath)
        return path;
    return QFileInfo(path).fileName();
}

qint64 FindProcessByName(const QString &name, const QString &folder)
{
    if (name.isEmpty())
        return 0;
    const QString target = CanonicalProgramPath(name, folder);
    const qint64 self = ::getpid();
    for (qint64 pid : ProcessIds()) {
        if (pid != self && ExecutablePath(pid) == target)
            return pid;
    }
    return 0;
}

void StopProcess(qint64 processId, int timeoutMs, const QString &expectedPath)
{
    // Ids 0 and below would address a whole process group (or every process) in kill().
    if (processId <= 0 || processId == ::getpid())
        return;
    const ProcessHandle process(processId);
    if (!process.exists())
        return;
    // Checked after the handle is open: from here on the id cannot pass to another process.
    if (!expectedPath.isEmpty() && ExecutablePath(processId) != expectedPath)
        return;
    if (!process.signal(SIGTERM))
        return;
    if (process.waitForEnd(std::max(0, timeoutMs)))
        return;
    if (process.signal(SIGKILL))
        process.waitForEnd(1000);
}

void KillProcessByName(const QString &name, const QString &folder, int timeoutMs)
{
    const qint64 pid = FindProcessByName(name, folder);
    if (pid != 0)
        StopProcess(pid, timeoutMs, CanonicalProgramPath(name, folder));
}
