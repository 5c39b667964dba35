#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The FTP operations the updater needs: log in, ask for the size of a remote file, fetch a
// remote file, abort. The update procedure talks only to this interface, so it is tested with
// a stand-in and runs against the libcurl client in the program.
//
// One thread drives the transfers; Abort() may be called from any other thread. Remote names
// are paths relative to the login folder with "/" between their parts, as bytes the way the
// server spells them.
class TFtpClient
{
public:
    struct TLogin
    {
        QByteArray User;
        QByteArray Password; // never logged, never part of an address
        QByteArray Host;
        int Port = 21;
    };

    // Receives the bytes of a download piece by piece; false stops the transfer.
    using TSink = std::function<bool(const char *data, qint64 len)>;
    // Bytes received so far and the size announced by the server (0 when unknown).
    using TProgress = std::function<void(qint64 received, qint64 total)>;

    // Results of a size question other than a size: the server says it has no such file (or
    // refuses to say, with the same 550), or it answers without a size.
    static constexpr qint64 NoSuchFile = -1;
    static constexpr qint64 SizeNotStated = -2;

    virtual ~TFtpClient() = default;

    virtual void SetLogin(const TLogin &login) = 0;
    // Connects and logs in; the connection is kept for the later operations.
    virtual bool Connect(QString &error) = 0;
    // Size of a remote file in bytes, or NoSuchFile or SizeNotStated with the server's answer
    // in Error. False when the question could not be asked or answered (no connection,
    // time-out, abort).
    virtual bool Size(const QByteArray &remote, qint64 &size, QString &error) = 0;
    // Fetches a remote file into Sink, from its first byte. More than MaxBytes bytes fail the
    // transfer, and so does a Sink that returns false.
    virtual bool Get(const QByteArray &remote, qint64 maxBytes, const TSink &sink, QString &error) = 0;
    // Stops the running transfer and every later one; callable from any thread.
    virtual void Abort() = 0;
    virtual bool Aborted() const = 0;

    void SetOnProgress(TProgress progress) { m_onProgress = std::move(progress); }

    // Fetches a remote file into memory (at most MaxBytes bytes).
    bool GetToMemory(const QByteArray &remote, qint64 maxBytes, QByteArray &data, QString &error);

protected:
    void ReportProgress(qint64 received, qint64 total) const;

private:
    TProgress m_onProgress;
};
