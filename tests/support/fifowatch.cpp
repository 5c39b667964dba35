/*
 * Makes a named pipe and polls its writing end from a thread, so that a reader is counted and
 * released instead of blocking.
 */
#include "tests/support/fifowatch.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlmtest {

FifoWatch::FifoWatch(const QString &path) : m_path(path)
{
    m_made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (m_made)
        m_thread = std::thread([this] { Watch(); });
}

FifoWatch::~FifoWatch()
{
    m_stop = true;
    // No thread was started if the pipe could not be made. Otherwise the flag must be set before
    // this, or the join never returns.
    if (m_thread.joinable())
        m_thread.join();
    ::unlink(QFile::encodeName(m_path).constData());
}

void FifoWatch::Watch()
{
    const QByteArray name = QFile::encodeName(m_path);
    while (!m_stop) {
        // Fails with ENXIO while no reader has the pipe open.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ++m_opened;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace vlmtest
