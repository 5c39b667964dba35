#pragma once

// Starts the loopback FTP server of the updater tests (Debian's pyftpdlib through
// ftpserver.py) on 127.0.0.1 and stops it again with the object.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vlmtest {

class LoopbackFtpServer final
{
public:
    LoopbackFtpServer() = default;
    ~LoopbackFtpServer() { Stop(); }
    LoopbackFtpServer(const LoopbackFtpServer &) = delete;
    LoopbackFtpServer &operator=(const LoopbackFtpServer &) = delete;

    // Serves Root read-only to User/Password; SendLimit > 0 throttles downloads (bytes a
    // second). False, with the reason in Error(), when the server did not come up.
    // SizeRefused and SizeUnknown name files (as the client asks for them) whose SIZE is
    // answered with 550 or 502.
    bool Start(const QString &root, const QString &user, const QString &password, int sendLimit = 0,
               const QStringList &sizeRefused = {}, const QStringList &sizeUnknown = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VLM_FTP_SIZE_REFUSED"), sizeRefused.join(QLatin1Char('|')));
        env.insert(QStringLiteral("VLM_FTP_SIZE_UNKNOWN"), sizeUnknown.join(QLatin1Char('|')));
        m_process.setProcessEnvironment(env);
        const QString script = QStringLiteral(VLM_SOURCE_DIR "/tests/updater/ftpserver.py");
        QStringList args{script, root, user, password};
        if (sendLimit > 0)
            args << QString::number(sendLimit);
        // Debian's interpreter: it is the one that sees the python3-pyftpdlib package.
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000)) {
            m_error = m_process.errorString();
            return false;
        }
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(15000))
            line += m_process.readAllStandardOutput();
        bool ok = false;
        m_port = line.trimmed().toInt(&ok);
        if (!ok || m_port <= 0) {
            m_error = QString::fromLocal8Bit(line + m_process.readAllStandardError());
            Stop();
            return false;
        }
        return true;
    }

    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int Port() const { return m_port; }
    QString Error() const { return m_error; }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace vlmtest
