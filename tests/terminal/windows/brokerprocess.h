#pragma once

// The demo broker program, started for the tests of one program on free loopback ports; it ends
// by itself after two minutes should the test program die first.
#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <csignal>

namespace vlmtest {

class BrokerProcess final
{
public:
    // HistoryDays: how much minute history the broker makes up at its start (less starts faster).
    bool start(QString &error, int historyDays = 5)
    {
        const QString program = QStringLiteral(VLM_BINARY_DIR "/bin/vlm-demo-broker");
        if (!QFileInfo::exists(program)) {
            error = QStringLiteral("the demo broker is not built");
            return false;
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program,
                        {"--trade-port", "0", "--price-port", "0", "--history-port", "0", "--exit-after", "120",
                         "--history-days", QString::number(historyDays)});
        if (!m_process.waitForStarted(5000)) {
            error = m_process.errorString();
            return false;
        }
        const QRegularExpression ports(QStringLiteral("trade (\\d+), price (\\d+), history (\\d+)"));
        QByteArray output;
        while (m_process.waitForReadyRead(10000)) {
            output += m_process.readAll();
            const QRegularExpressionMatch m = ports.match(QString::fromUtf8(output));
            if (m.hasMatch()) {
                trade = m.captured(1).toInt();
                price = m.captured(2).toInt();
                history = m.captured(3).toInt();
                return true;
            }
        }
        error = QStringLiteral("the broker did not report its ports: ") + QString::fromUtf8(output);
        return false;
    }

    ~BrokerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }

    // Closes every trade connection at once (the broker's SIGUSR1); the terminals reconnect.
    // Returns once the broker says it has, without handing the caller's event loop anything: a
    // terminal in this process meets the closed line only at its next event.
    bool dropTradeConnections()
    {
        m_process.readAll(); // what the broker said before
        ::kill(pid_t(m_process.processId()), SIGUSR1);
        QByteArray said;
        while (!said.contains("dropped") && m_process.waitForReadyRead(10000))
            said += m_process.readAll();
        return said.contains("dropped");
    }

    int trade = 0, price = 0, history = 0;

private:
    QProcess m_process;
};

} // namespace vlmtest
