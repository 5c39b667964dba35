#pragma once

// Collects the log lines written while it lives (network tests check the lines the Parts name).
#include <QStringList>
#include <QtGlobal>

namespace vlmtest {

class NetLogCapture final
{
public:
    NetLogCapture() { s_current = this; m_prev = qInstallMessageHandler(&NetLogCapture::handler); }
    ~NetLogCapture() { qInstallMessageHandler(m_prev); s_current = nullptr; }
    const QStringList &lines() const { return m_lines; }
    int count(const QString &needle) const
    {
        int n = 0;
        for (const QString &l : m_lines)
            n += l.contains(needle) ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (s_current)
            s_current->m_lines.append(msg);
    }
    inline static NetLogCapture *s_current = nullptr;
    QtMessageHandler m_prev = nullptr;
    QStringList m_lines;
};

} // namespace vlmtest
