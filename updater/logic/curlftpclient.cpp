#include "updater/logic/curlftpclient.h"

#include "public/gbktext.h"

#include <curl/curl.h>

#include <algorithm>

#include <atomic>
#include <mutex>

namespace {

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host as the distribution file gives it: a name or an address, nothing that could change
// the meaning of the address we build from it (no user part, path, query or blanks).
bool IsPlainHost(const QByteArray &host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == '_' || c == ':';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

struct TCurlFtpClient::TState
{
    TLimits Limits;
    TLogin Login;
    CURL *Easy = nullptr;
    CURLM *Multi = nullptr;
    std::atomic<bool> Abort{false};
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    // The download in flight, for the write callback.
    const TSink *Sink = nullptr;
    qint64 MaxBytes = 0;
    qint64 Received = 0;
    bool TooLarge = false;
    bool SinkRefused = false;
    // The server's answer to the last SIZE command, as it came.
    bool AwaitSizeReply = false;
    QByteArray SizeReply;
    TCurlFtpClient *Owner = nullptr;

    QByteArray Address(const QByteArray &remote) const;
    bool Prepare(const QByteArray &remote, QString &error);
    CURLcode Perform();
    QString ErrorText(CURLcode code) const;

    static size_t Write(char *data, size_t size, size_t count, void *userdata);
    static size_t Discard(char *data, size_t size, size_t count, void *userdata);
    static int Progress(void *userdata, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t);
    static int Debug(CURL *, curl_infotype type, char *data, size_t size, void *userdata);
};

QByteArray TCurlFtpClient::TState::Address(const QByteArray &remote) const
{
    QByteArray host = Login.Host;
    if (host.contains(':'))
        host = '[' + host + ']';
    return "ftp://" + host + ':' + QByteArray::number(Login.Port) + '/' + remote.toPercentEncoding("/");
}

bool TCurlFtpClient::TState::Prepare(const QByteArray &remote, QString &error)
{
    if (Abort.load()) {
        error = QStringLiteral("aborted");
        return false;
    }
    if (!IsPlainHost(Login.Host)) {
        error = QStringLiteral("the update host \"%1\" is not a host name").arg(QString::fromLatin1(Login.Host));
        return false;
    }
    if (Login.Port < 1 || Login.Port > 65535) {
        error = QStringLiteral("the update port %1 is out of range").arg(Login.Port);
        return false;
    }
    ErrorBuffer[0] = '\0';
    curl_easy_setopt(Easy, CURLOPT_URL, Address(remote).constData());
    return true;
}

CURLcode TCurlFtpClient::TState::Perform()
{
    // Driven through the multi interface so that Abort() can wake the wait at once instead
    // of waiting for the next progress call.
    curl_multi_add_handle(Multi, Easy);
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(Multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(Multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == Easy) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (Abort.load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(Multi, nullptr, 0, 250, nullptr);
    }
    curl_multi_remove_handle(Multi, Easy);
    return result;
}

QString TCurlFtpClient::TState::ErrorText(CURLcode code) const
{
    // The abort is noticed wherever libcurl happens to be (progress, write, wait), so every
    // code after it means the same.
    if (Abort.load())
        return QStringLiteral("aborted");
    if (ErrorBuffer[0] != '\0')
        return QString::fromLocal8Bit(ErrorBuffer);
    return QString::fromLatin1(curl_easy_strerror(code));
}

size_t TCurlFtpClient::TState::Write(char *data, size_t size, size_t count, void *userdata)
{
    auto *state = static_cast<TState *>(userdata);
    const qint64 len = qint64(size * count);
    if (state->Abort.load())
        return 0;
    if (state->Received + len > state->MaxBytes) {
        state->TooLarge = true;
        return 0;
    }
    if (!(*state->Sink)(data, len)) {
        state->SinkRefused = true;
        return 0;
    }
    state->Received += len;
    return size * count;
}

size_t TCurlFtpClient::TState::Discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

int TCurlFtpClient::TState::Progress(void *userdata, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *state = static_cast<TState *>(userdata);
    if (state->Sink != nullptr)
        state->Owner->ReportProgress(dlnow, dltotal);
    return state->Abort.load() ? 1 : 0;
}

// The command and reply lines of the control connection: the reply to SIZE is kept, so that a
// size the server does not give is reported with the server's own words.
int TCurlFtpClient::TState::Debug(CURL *, curl_infotype type, char *data, size_t size, void *userdata)
{
    auto *state = static_cast<TState *>(userdata);
    const QByteArray line = QByteArray(data, qsizetype(std::min<size_t>(size, 512))).trimmed();
    if (type == CURLINFO_HEADER_OUT) {
        state->AwaitSizeReply = line.startsWith("SIZE ");
    } else if (type == CURLINFO_HEADER_IN && state->AwaitSizeReply) {
        state->AwaitSizeReply = false;
        state->SizeReply = line;
    }
    return 0;
}

TCurlFtpClient::TCurlFtpClient() : TCurlFtpClient(TLimits{}) {}

TCurlFtpClient::TCurlFtpClient(const TLimits &limits) : m_state(std::make_unique<TState>())
{
    InitCurlOnce();
    TState &s = *m_state;
    s.Limits = limits;
    s.Owner = this;
    s.Easy = curl_easy_init();
    s.Multi = curl_multi_init();
    CURL *e = s.Easy;
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s.ErrorBuffer);
    // Passive mode, and the data connection always to the host of the control connection,
    // whatever address the server's passive reply names.
    curl_easy_setopt(e, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(e, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // One command with the whole path, as the update server expects its paths.
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(limits.ConnectMs));
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(limits.ResponseSeconds));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, long(limits.LowSpeedBytes));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(limits.LowSpeedSeconds));
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &TState::Progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, m_state.get());
    curl_easy_setopt(e, CURLOPT_WRITEDATA, m_state.get());
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &TState::Debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, m_state.get());
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L); // into Debug only, never onto stderr
}

TCurlFtpClient::~TCurlFtpClient()
{
    if (m_state->Easy)
        curl_easy_cleanup(m_state->Easy);
    if (m_state->Multi)
        curl_multi_cleanup(m_state->Multi);
}

void TCurlFtpClient::SetLogin(const TLogin &login)
{
    m_state->Login = login;
    // Handed to libcurl on their own, never inside the address.
    curl_easy_setopt(m_state->Easy, CURLOPT_USERNAME, login.User.constData());
    curl_easy_setopt(m_state->Easy, CURLOPT_PASSWORD, login.Password.constData());
}

bool TCurlFtpClient::Connect(QString &error)
{
    TState &s = *m_state;
    if (!s.Easy || !s.Multi) {
        error = QStringLiteral("libcurl could not be set up");
        return false;
    }
    if (!s.Prepare(QByteArray(), error))
        return false;
    // A request without a body on the login folder: connect, greeting, login, nothing else.
    curl_easy_setopt(s.Easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(s.Easy, CURLOPT_WRITEFUNCTION, &TState::Discard);
    const CURLcode rc = s.Perform();
    if (rc != CURLE_OK) {
        error = s.ErrorText(rc);
        return false;
    }
    return true;
}

bool TCurlFtpClient::Size(const QByteArray &remote, qint64 &size, QString &error)
{
    TState &s = *m_state;
    if (!s.Prepare(remote, error))
        return false;
    curl_easy_setopt(s.Easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(s.Easy, CURLOPT_WRITEFUNCTION, &TState::Discard);
    s.AwaitSizeReply = false;
    s.SizeReply.clear();
    const CURLcode rc = s.Perform();
    const QString answer = s.SizeReply.isEmpty()
        ? QStringLiteral("no answer to SIZE")
        : QStringLiteral("the server answered \"%1\"").arg(FromGbk(s.SizeReply));
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND && !s.Abort.load()) {
        // 550: the file is missing, or the server will not tell (rights, a name it spells
        // otherwise); either way no size.
        size = NoSuchFile;
        error = answer;
        return true;
    }
    if (rc != CURLE_OK) {
        error = s.ErrorText(rc);
        return false;
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(s.Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) {
        // Answered, but not with a size ("502 not implemented", a reply we cannot read): an
        // unknown size, never a size of 0.
        size = SizeNotStated;
        error = answer;
    } else {
        size = length;
    }
    return true;
}

bool TCurlFtpClient::Get(const QByteArray &remote, qint64 maxBytes, const TSink &sink, QString &error)
{
    TState &s = *m_state;
    if (!s.Prepare(remote, error))
        return false;
    curl_easy_setopt(s.Easy, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(s.Easy, CURLOPT_WRITEFUNCTION, &TState::Write);
    curl_easy_setopt(s.Easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    s.Sink = &sink;
    s.MaxBytes = maxBytes;
    s.Received = 0;
    s.TooLarge = false;
    s.SinkRefused = false;
    const CURLcode rc = s.Perform();
    s.Sink = nullptr;
    curl_easy_setopt(s.Easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(0));
    if (rc == CURLE_OK)
        return true;
    if (s.Abort.load())
        error = s.ErrorText(rc);
    else if (s.TooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        error = QStringLiteral("the file is larger than %1 bytes").arg(maxBytes);
    else if (s.SinkRefused)
        error = QStringLiteral("the received data could not be stored"); // the sink's owner knows why
    else
        error = s.ErrorText(rc);
    return false;
}

void TCurlFtpClient::Abort()
{
    m_state->Abort.store(true);
    if (m_state->Multi)
        curl_multi_wakeup(m_state->Multi);
}

bool TCurlFtpClient::Aborted() const
{
    return m_state->Abort.load();
}
