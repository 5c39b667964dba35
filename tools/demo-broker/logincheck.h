#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// A headless check of a running broker, done the way the terminal core does it: the line test
// and the login on the trade port with the password key, the session queries (server
// parameters, customer, products, positions), a price on the price port and a chart history
// on the history port. Report holds one line per step; Run is True when every step passed.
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
