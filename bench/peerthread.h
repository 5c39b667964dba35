#pragma once

#include <QThread>

#include <functional>
#include <future>
#include <memory>

namespace vlmbench {

// Runs a benchmark's peers (test servers) on a thread of their own with its own event loop, so
// that the measured thread pays only for the terminal's side of a conversation and the peer
// answers while the terminal is busy, as a real server does.
//
//     PeerThread peers([&] {
//         auto peer = std::make_shared<vlmtest::TestPeer>();
//         port = peer->listen() ? peer->port() : 0;
//         return peer;               // lives until the thread ends
//     });
//
// Build runs on the new thread before the constructor returns; what it returns is destroyed on
// that thread when the PeerThread is.
class PeerThread final : public QThread
{
public:
    using TBuild = std::function<std::shared_ptr<void>()>;

    explicit PeerThread(TBuild Build) : m_build(std::move(Build))
    {
        std::future<void> built = m_built.get_future();
        start();
        built.wait();
    }
    ~PeerThread() override
    {
        quit();
        wait();
    }
    Q_DISABLE_COPY_MOVE(PeerThread)

    // What Build returned, for calls made on the peer's thread (QMetaObject::invokeMethod).
    template <class T> T *Get() const { return static_cast<T *>(m_kept.get()); }

protected:
    void run() override
    {
        m_kept = m_build();
        m_built.set_value();
        exec();
        m_kept.reset();
    }

private:
    TBuild m_build;
    std::shared_ptr<void> m_kept;
    std::promise<void> m_built;
};

} // namespace vlmbench
