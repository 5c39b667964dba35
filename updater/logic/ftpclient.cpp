/*
 * Collects a download in memory and hands transfer progress to an optional callback.
 */
#include "updater/logic/ftpclient.h"

bool TFtpClient::GetToMemory(const QByteArray &remote, qint64 maxBytes, QByteArray &data, QString &error)
{
    QByteArray received;
    const bool ok = Get(
        remote, maxBytes,
        [&received](const char *bytes, qint64 len) {
            received.append(bytes, len);
            return true;
        },
        error);
    // After a failed transfer the caller's data stays untouched; the partial bytes are dropped.
    if (ok)
        data = std::move(received);
    return ok;
}

void TFtpClient::ReportProgress(qint64 received, qint64 total) const
{
    if (m_onProgress)
        m_onProgress(received, total);
}
