/*
 * Runs a fetch loop on a single-shot timer. Cycle either starts a download or arms the timer
 * through Next, and a refused or finished download calls Next too, so cycles and downloads never
 * overlap. OnFinished also receives downloads cut off by the deadline, the size limit or Abort,
 * and turns the outcome into Fetched or FetchFailed; Stop and the destructor disconnect the reply
 * first, so they report nothing. The address is guarded by a mutex and the counters are atomic;
 * the other state belongs to the worker's thread.
 */
#include "terminal/windows/news/marketgetthread.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// A queued signal copies its arguments through the meta-type system, so the types Fetched carries
// are registered during static initialization.
const int registered = [] {
    qRegisterMetaType<TNewsItem>();
    qRegisterMetaType<TNewsItems>();
    return 0;
}();

} // namespace

TMarketGetThread::TMarketGetThread(const TSettings &Settings, QObject *parent)
    : QObject(parent)
    , m_settings(Settings)
    , m_schedule(Settings.Period)
    , m_timer(new QTimer(this))
    , m_deadline(new QTimer(this))
{
    (void)registered;
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TMarketGetThread::Cycle);
    // The time-out bounds the whole download, not only a pause in it: a server that sends a
    // byte now and then must not hold the fetch forever.
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        // Set before abort(), which emits finished at once: OnFinished reads this flag to name the
        // reason.
        m_timedOut = true;
        m_reply->abort();
    });
}

TMarketGetThread::~TMarketGetThread()
{
    if (m_reply) {
        // abort() emits finished; without the disconnect OnFinished would run on an object that is
        // being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TMarketGetThread::SetFeedURL(const QString &URL)
{
    QMutexLocker lock(&m_urlLock);
    m_url = URL;
}

QString TMarketGetThread::FeedURL() const
{
    QMutexLocker lock(&m_urlLock);
    return m_url;
}

void TMarketGetThread::Start()
{
    if (m_started || m_stopped)
        return;
    m_started = true;
    Cycle();
}

void TMarketGetThread::Cycle()
{
    if (m_stopped)
        return;
    ++m_cycles;
    if (m_schedule.Step()) {
        // An empty address still uses up the fetch. With the default period, an address set just
        // after the first cycle is first fetched in cycle 901.
        const QString url = FeedURL();
        if (!url.isEmpty()) {
            // The cycles stand still until the download ends.
            Download(url);
            return;
        }
    }
    Next();
}

void TMarketGetThread::Next()
{
    if (!m_stopped)
        m_timer->start(m_settings.StepMs);
}

void TMarketGetThread::Download(const QString &URL)
{
    const QUrl url(URL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        emit FetchFailed(QStringLiteral("not a web address: %1").arg(URL));
        Next();
        return;
    }
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setProxy(QNetworkProxy::NoProxy);
    }
    ++m_downloads;
    m_body.clear();
    m_tooLarge = false;
    m_timedOut = false;
    QNetworkRequest request(url);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &TMarketGetThread::OnReadyRead);
    connect(reply, &QNetworkReply::finished, this, &TMarketGetThread::OnFinished);
    m_deadline->start(m_settings.TimeoutMs);
}

void TMarketGetThread::OnReadyRead()
{
    if (!m_reply || m_tooLarge || !m_reply->isOpen())
        return;
    // Asks for one byte more than the limit allows: with MaxBody 4 and 3 bytes held it reads up to
    // 2, and a total of 5 proves the body too large without storing the rest.
    m_body += m_reply->read(m_settings.MaxBody + 1 - m_body.size());
    if (m_body.size() > m_settings.MaxBody) {
        // Set before abort(), because OnFinished runs inside that call and calls this method
        // again, which must then return at the top.
        m_tooLarge = true;
        m_body.clear();
        m_reply->abort();
    }
}

void TMarketGetThread::OnFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // This runs inside the reply's own signal, so the reply may not be deleted directly.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    OnReadyRead(); // what arrived with the end
    m_reply = nullptr;
    m_deadline->stop();
    const QByteArray body = std::exchange(m_body, QByteArray());
    if (m_stopped)
        return;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString reason;
    TNewsItems items;
    // The two flags are tested before the reply's error, since abort() sets an error as well and
    // its general text would hide the real cause.
    if (m_timedOut)
        reason = QStringLiteral("no complete answer within %1 ms").arg(m_settings.TimeoutMs);
    else if (m_tooLarge)
        reason = QStringLiteral("the feed is larger than %1 bytes").arg(m_settings.MaxBody);
    else if (reply->error() != QNetworkReply::NoError)
        reason = reply->errorString();
    else if (status < 200 || status > 299)
        reason = QStringLiteral("HTTP status %1").arg(status);
    else if (!ParseRssFeed(body, items, reason))
        reason = QStringLiteral("bad feed: %1").arg(reason);

    if (reason.isEmpty())
        emit Fetched(items);
    else
        emit FetchFailed(reason);
    Next();
}

void TMarketGetThread::Abort()
{
    if (m_reply)
        m_reply->abort(); // finishes at once, as a failed download
}

void TMarketGetThread::Stop()
{
    m_stopped = true;
    m_timer->stop();
    m_deadline->stop();
    if (m_reply) {
        // With m_reply cleared and the signals cut, abort() starts no OnFinished, so no result and
        // no further cycle follow. The reply is therefore deleted here, before the manager that
        // owns it.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
    delete m_network;
    m_network = nullptr;
    // On the program's main thread quit() would end the main event loop, so only a separate thread
    // is told to end.
    if (QThread *t = QThread::currentThread(); t != QCoreApplication::instance()->thread())
        t->quit();
}
