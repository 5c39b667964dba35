#pragma once

#include "updater/logic/ftpclient.h"

#include <memory>

// The FTP client of the program, on libcurl: passive mode, binary transfers, the login handed
// to libcurl apart from the address, one control connection kept from Connect() on. Every
// step is bounded by a connect time-out, a time-out on each server reply and a low-speed
// limit, so a server that stops answering ends the step with an error instead of hanging it.
class TCurlFtpClient final : public TFtpClient
{
public:
    struct TLimits
    {
        int ConnectMs = 15000;    // TCP connect, greeting and login
        int ResponseSeconds = 30; // any single server reply
        int LowSpeedBytes = 1;    // a transfer slower than this many bytes a second ...
        int LowSpeedSeconds = 30; // ... for this long is given up
    };

    TCurlFtpClient();
    explicit TCurlFtpClient(const TLimits &limits);
    ~TCurlFtpClient() override;
    Q_DISABLE_COPY_MOVE(TCurlFtpClient)

    void SetLogin(const TLogin &login) override;
    bool Connect(QString &error) override;
    bool Size(const QByteArray &remote, qint64 &size, QString &error) override;
    bool Get(const QByteArray &remote, qint64 maxBytes, const TSink &sink, QString &error) override;
    void Abort() override;
    bool Aborted() const override;

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};
