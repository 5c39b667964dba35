#include "tools/demo-broker/logincheck.h"

#include "public/md5.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/core/customer.h"
#include "terminal/core/ipclient.h"
#include "terminal/core/ipclienttrading.h"
#include "terminal/core/products.h"
#include "terminal/core/queries.h"
#include "terminal/core/sysparams.h"
#include "terminal/core/tickcontainer.h"
#include "tools/demo-broker/tradeprotocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QtEndian>

namespace {

bool WaitFor(const std::function<bool()> &Done, int TimeoutMs)
{
    QDeadlineTimer deadline(TimeoutMs);
    while (!Done()) {
        if (deadline.hasExpired())
            return Done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString Text(const QByteArray &Bytes)
{
    return QString::fromLatin1(Bytes);
}

} // namespace

bool LoginCheck::Step(bool Ok, const QString &Text)
{
    m_report << (Ok ? QStringLiteral("ok     ") : QStringLiteral("FAILED ")) + Text;
    return Ok;
}

bool LoginCheck::Run()
{
    m_report.clear();
    const QString host = Host.toString();
    TIPClientTrading trade;
    trade.Compress = true;
    trade.Timeout = TimeoutMs;

    qint64 elapsed = 0;
    if (!Step(trade.Ping(host, TradePort, elapsed), QStringLiteral("line test of %1:%2 (%3 ms)").arg(host).arg(TradePort).arg(elapsed)))
        return false;

    trade.RemoteHost = host;
    trade.RemotePort = TradePort;
    trade.SetActive(true);
    TCustomerItem login;
    login.CustId = User;
    login.password = HashPassword(Password);
    login.itype = 0;
    quint16 code = 0;
    QByteArray reply;
    const bool answered = trade.SendAndWait(TradeCode::LoginCustomer, login.Encode(), code, reply);
    if (!Step(answered && code == TradeCode::LoggedIn,
              answered && code != TradeCode::LoggedIn && reply.size() >= 4
                  ? QStringLiteral("login of %1 refused with code %2").arg(Text(User)).arg(qFromLittleEndian<qint32>(reply.constData()))
                  : QStringLiteral("login of %1").arg(Text(User))))
        return false;

    TSYSParams params;
    bool ok = trade.SendAndWait(TradeCode::QuerySysParams, QByteArray(), code, reply) && code == TradeCode::SysParams
              && params.ReadFromBuf(reply.constData(), reply.size(), true, false);
    if (!Step(ok, QStringLiteral("%1 server parameters, server time zone %2").arg(params.Count()).arg(params.GetServerTimeZone())))
        return false;

    TCustomerItem customer;
    ok = trade.SendAndWait(TradeCode::QueryCustomer, User, code, reply) && code == TradeCode::Customer && customer.Decode(reply);
    if (!Step(ok, QStringLiteral("account %1: balance %2 %3, equity %4")
                      .arg(Text(customer.CustId))
                      .arg(customer.Balance, 0, 'f', 2)
                      .arg(Text(customer.Currency))
                      .arg(customer.Equity, 0, 'f', 2)))
        return false;

    TProducts products;
    ok = trade.SendAndWait(TradeCode::QueryProducts, QByteArray(), code, reply) && code == TradeCode::Products
         && products.ReadFromBuf(reply.constData(), reply.size(), true, false) && products.Count() > 0;
    if (!Step(ok, QStringLiteral("%1 products").arg(products.Count())))
        return false;

    TCustBill_Query query;
    query.CustId = User;
    query.CustiType = -1;
    query.subCust = 1;
    query.BillState = 1;
    ok = trade.SendAndWait(TradeCode::QueryBills, query.Encode(), code, reply) && code == TradeCode::QueryBills;
    if (!Step(ok, QStringLiteral("open positions listed")))
        return false;

    const TProductItem *first = products.Items(0);
    TTickContainer ticks;
    for (int i = 0; i < products.Count(); ++i)
        ticks.AddSymbol(products.Items(i)->Symbol, products.Items(i)->DSymbol, products.Items(i)->dUnit, products.Items(i)->Pips);
    ticks.RemoteHost = host;
    ticks.RemotePort = PricePort;
    ticks.SetActive(true);
    TTickRec tick;
    ok = WaitFor([&] { return ticks.GetLastTick(first->Symbol, tick) && tick.Bid != 0; }, TimeoutMs);
    if (!Step(ok, QStringLiteral("price of %1: %2 / %3").arg(Text(first->Symbol)).arg(tick.Bid).arg(tick.Ask)))
        return false;

    TChartDataContainer chart;
    chart.TickCenter_Host = host;
    chart.TickCenter_Port = HistoryPort;
    bool arrived = false;
    QObject::connect(&chart, &TChartDataContainer::OnDataArrived, [&] { arrived = true; });
    THistoryRequestRec request;
    request.FeedSymbol = first->DSymbol;
    request.Period = 60;
    request.Digits = first->Digit;
    request.TimeZone = params.GetServerTimeZone();
    chart.SetRequest(request);
    chart.Symbol = first->Symbol;
    chart.SendRequest();
    ok = WaitFor([&] { return arrived; }, TimeoutMs) && chart.Count() > 0;
    return Step(ok, QStringLiteral("%1 hourly bars of %2").arg(chart.Count()).arg(Text(first->DSymbol)));
}
