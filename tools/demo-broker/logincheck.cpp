/*
 * Exercises a running broker from the client side, as a chain in which each step uses what the one
 * before it set up: folder, data module, line test, login, session data, price and chart. Each
 * step adds its line to the report, and the first failure ends the run, so the last line names the
 * step that broke. Waits for prices and bars run the event loop on the calling thread.
 */
#include "tools/demo-broker/logincheck.h"

#include "public/gbktext.h"
#include "public/softdistribution.h"
#include "terminal/charts/data/chartdatacontainer.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/net/linechooser.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <functional>

namespace {

// Polls Done while handling events, because the awaited data arrives through the event loop; a
// plain sleep would block it. Done is asked once more after the deadline, so a result that came in
// during the last round still counts. It must be cheap and free of side effects that matter when
// repeated.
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

} // namespace

// Hands Ok back so that a caller can record a step and test it in one expression.
bool LoginCheck::Step(bool Ok, const QString &Text)
{
    m_report << (Ok ? QStringLiteral("ok     ") : QStringLiteral("FAILED ")) + Text;
    return Ok;
}

bool LoginCheck::Run()
{
    m_report.clear();
    // Declared before the data module, so it is destroyed after it: the folder is removed only
    // once the module that works in it is gone.
    QTemporaryDir folder;
    if (!Step(folder.isValid(), QStringLiteral("scratch program folder")))
        return false;
    const QByteArray host = Host.toString().toLatin1();
    TSoftDistribution d;
    d.SoftName = "Velmora";
    // Both trade lines and both data hosts get the same address, so whichever line is chosen leads
    // to the broker under test.
    d.TradeHost = host;
    d.TradeHostB = host;
    d.TradePort = TradePort;
    d.TickPort = PricePort;
    d.DataHost = host;
    d.DataHost2 = host;
    d.DataPort = HistoryPort;
    // Has to be on disk before the data module is created on this folder.
    d.SaveToFile(folder.filePath(QStringLiteral("Distribution.dst")));
    QString error;
    std::unique_ptr<TAppDM> dm = TAppDM::Create({folder.path(), folder.filePath(QStringLiteral("user.key"))}, error);
    if (!Step(dm != nullptr, QStringLiteral("data module %1").arg(error)))
        return false;
    dm->Trading().Timeout = TimeoutMs;

    if (!Step(dm->PingHost(host, TradePort), QStringLiteral("line test of %1:%2").arg(FromGbk(host)).arg(TradePort)))
        return false;
    int line = 0;
    int server = 0;
    QByteArray message;
    if (!Step(dm->Login(User, Password, 0, line, server, message),
              QStringLiteral("login of %1 %2").arg(FromGbk(User), FromGbk(message))))
        return false;

    int steps = 0;
    // The message filled by the login is the input here, so loading cannot come first. The
    // callback only counts, which lets the report show how far a failed load got.
    const bool loaded = dm->LoadSessionData(message, {}, {}, [&](QObject *, int) { ++steps; });
    const TCustomerItem &c = dm->Customer();
    if (!Step(loaded,
              QStringLiteral("%1 loading steps: balance %2 %3, %4 products, %5 positions, %6 pending orders %7")
                  .arg(steps)
                  .arg(c.Balance, 0, 'f', 2)
                  .arg(FromGbk(c.Currency))
                  .arg(dm->Products().Count())
                  .arg(dm->Bills().Count())
                  .arg(dm->PendBills().Count())
                  .arg(FromGbk(message))))
        return false;
    // Also guards the next step, which dereferences the first product.
    if (!Step(dm->Products().Count() > 0,
              QStringLiteral("server time zone %1").arg(dm->SysParams().GetServerTimeZone())))
        return false;

    const TProductItem first = *dm->Products().Items(0);
    // Observers are registered before the connection is switched on, so they are in place for the
    // first ticks.
    dm->RegisterTickObservers();
    dm->SetTickConnection(true);
    TTickRec tick;
    // A tick whose bid is still 0 does not count as a price.
    const bool priced =
        WaitFor([&] { return dm->TickContainer().GetLastTick(first.Symbol, tick) && tick.Bid != 0; }, TimeoutMs);
    if (!Step(priced, QStringLiteral("price of %1: %2 / %3").arg(FromGbk(first.Symbol)).arg(tick.Bid).arg(tick.Ask)))
        return false;

    TChartDataContainer chart;
    chart.TickCenter_Host = FromGbk(dm->Config().TickCenter_Host);
    chart.TickCenter_Port = dm->Config().TickCenter_Port;
    bool arrived = false;
    // Connected before the request is sent, so the reply cannot arrive unnoticed.
    QObject::connect(&chart, &TChartDataContainer::OnDataArrived, [&] { arrived = true; });
    THistoryRequestRec request;
    // The chart server is asked by feed name, while the chart itself carries the product symbol.
    request.FeedSymbol = first.DSymbol;
    request.Period = 60;
    request.Digits = first.Digit;
    request.TimeZone = dm->SysParams().GetServerTimeZone();
    chart.SetRequest(request);
    chart.Symbol = first.Symbol;
    chart.SendRequest();
    // Arrival alone is not enough: the broker answers an unknown symbol with a header and no bars,
    // which must fail here.
    const bool charted = WaitFor([&] { return arrived; }, TimeoutMs) && chart.Count() > 0;
    return Step(charted, QStringLiteral("%1 hourly bars of %2").arg(chart.Count()).arg(FromGbk(first.DSymbol)));
}
