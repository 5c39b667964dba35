#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// A headless check of a running broker through the terminal core itself: a data module in a
// scratch program folder whose distribution points both lines at the broker runs the line
// test, the login with the password key and the nine loading steps, then the price feed and a
// chart history request. Report holds one line per step; Run is True when every step passed.
class LoginCheck final
{
public:
    QHostAddress Host = QHostAddress(QHostAddress::LocalHost);
    quint16 TradePort = 4791;
    quint16 PricePort = 4792;
    quint16 HistoryPort = 4793;
    QByteArray User = "demo";
    QByteArray Password = "demo";
    int TimeoutMs = 5000;

    bool Run();
    const QStringList &Report() const { return m_report; }

private:
    bool Step(bool Ok, const QString &Text);

    QStringList m_report;
};
