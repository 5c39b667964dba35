#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace vlmtest {

// A named pipe that tells whether anything opened it. Code that opens a named pipe for reading
// blocks until a writer comes, so a file opened where none should be would hang the test: here a
// thread keeps opening the writing end without blocking, which succeeds exactly while a reader
// holds the pipe open. The reader is then released at once (it reads an empty file) and the
// opening is counted. Stat calls are not seen; opens are.
//
//     FifoWatch pipe(scratch.file("picture.png"));
//     view.setHtml("<img src=\"" + pipe.path() + "\">");  view.grab();
//     EXPECT_EQ(pipe.opened(), 0);
class FifoWatch final
{
public:
    explicit FifoWatch(const QString &path);
    ~FifoWatch();
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    QString path() const { return m_path; }
    // Whether the pipe was made (the caller checks: without it nothing is watched).
    bool made() const { return m_made; }
    // How often the watch found the pipe held open for reading (0: never opened).
    int opened() const { return m_opened.load(); }

private:
    void Watch();

    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::thread m_thread;
};

} // namespace vlmtest
