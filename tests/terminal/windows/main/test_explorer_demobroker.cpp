// The main window as a new user meets it: the demo broker on loopback, a practice login, prices
// moving on the board, the account figures as the broker has them, a position that moves them,
// and a double click on a price that opens the new-order dialog. Leaves a picture of the window
// in the build folder (artefacts/main-window-demo.png).
#include "public/numeric.h"
#include "public/softdistribution.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/grids/zkrategrid.h"
#include "terminal/windows/login/frmloginx.h"
#include "terminal/windows/main/frmexplorer.h"
#include "terminal/windows/orders/frmordernewdlgex.h"
#include "terminal/windows/start/terminalstart.h"
#include "tests/terminal/core/test_appdm_support.h"
#include "tests/terminal/windows/demobrokersuite.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace vlmtest;

namespace {

bool WaitFor(const std::function<bool()> &Done, int Ms)
{
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

QString Equity(const QString &StatusLine)
{
    const QString key = QStringLiteral("净值 <B>");
    const int at = StatusLine.indexOf(key);
    return at < 0 ? QString() : StatusLine.mid(at + key.size()).section(QStringLiteral("</B>"), 0, 0);
}

class MainWindowAgainstTheDemoBroker : public DemoBrokerSuite<>
{
protected:
    void SetUp() override
    {
        DemoBrokerSuite::SetUp();
        if (PeerMissing())
            return;
        folder.writeDistribution();
    }

    // The server's own figures of the account, asked for now.
    TCustomerItem serverCustomer()
    {
        TCustomerItem c;
        QByteArray err;
        EXPECT_TRUE(AppDM->Trading().QueryCustomer(AppDM->Customer().CustId, c, err)) << err.toStdString();
        return c;
    }

    DebugRunGuard debug{false};
};

TEST_F(MainWindowAgainstTheDemoBroker, PricesMoveFiguresMatchAndADoubleClickOpensTheOrderDialog)
{
    TTerminalStart start({folder.path(), folder.file("user.key")});
    ModalDriver driver;
    driver.onWindow<TfrmLoginX>([](TfrmLoginX *w) {
        typeText(w->cmbUser->lineEdit(), "demo");
        typeText(w->edtPwd, "demo");
        w->BitBtn4->click();
    });
    ASSERT_TRUE(start.Start({"-VLMUM"}));
    auto *main = qobject_cast<TfrmExplorer *>(start.MainWindow());
    ASSERT_NE(main, nullptr);
    main->resize(1280, 720);
    EXPECT_TRUE(main->windowTitle().contains(QStringLiteral("Velmora Demo")));

    // Right after login the status line shows the broker's equity.
    const TCustomerItem atLogin = serverCustomer();
    EXPECT_EQ(Equity(main->lblCustInfo->text()), FormatAmount(2, atLogin.Equity));

    // The start timer joins the feed; prices reach the board.
    TZKRateGrid &board = *main->RateGrid;
    const QByteArray first = AppDM->Products().Items(0)->Symbol;
    QString firstBid;
    ASSERT_TRUE(WaitFor([&] { return main->TickObserverRegistered(); }, 5000));
    ASSERT_TRUE(WaitFor(
        [&] {
            board.GetDataCell(TZKRateGridModel::colBid, board.IndexOfSymbol(first), firstBid);
            return !firstBid.isEmpty();
        },
        5000));
    EXPECT_TRUE(main->btnSell->text().startsWith(QStringLiteral("卖出 ")));

    // A position opened at the broker moves the figures; they follow the prices.
    TCustBillItem order = MarketBuy(*AppDM->Products().Items(0), AppDM->Customer(), AppDM->Customer().UnitSize);
    QByteArray err;
    ASSERT_TRUE(AppDM->Trading().NewOrder(order, err)) << err.toStdString();
    ASSERT_TRUE(WaitFor([&] { return AppDM->Bills().Count() == 1; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return AppDM->Customer().usedMrg > 0; }, 5000));
    const TCustomerItem server = serverCustomer();
    const double ours = AppDM->Customer().Equity;
    // Both sides value the position at their latest price: a step of the market apart at most.
    EXPECT_NEAR(ours, server.Equity, 0.01 * server.Balance) << ours << " " << server.Equity;
    EXPECT_NE(Equity(main->lblCustInfo->text()), FormatAmount(2, atLogin.Equity));

    // A double click on a price opens the new-order dialog for that symbol.
    bool opened = false;
    driver.onWindow<TfrmOrderNewDlgEx>([&](TfrmOrderNewDlgEx *dlg) {
        opened = true;
        dlg->reject();
    });
    board.DataCellDblClick(board.IndexOfSymbol(first), TZKRateGridModel::colAsk);
    EXPECT_TRUE(opened);

    // The picture of the window after a few more ticks.
    WaitFor([] { return false; }, 600);
    QDir().mkpath(QStringLiteral(VLM_BINARY_DIR "/artefacts"));
    EXPECT_TRUE(main->grab().save(QStringLiteral(VLM_BINARY_DIR "/artefacts/main-window-demo.png")));
}

} // namespace
