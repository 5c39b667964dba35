#pragma once

// The terminal run against the demo broker in one language, through every window: the login
// window (in the language chosen there), the main window at 1024x768 with its chart and its
// popup menu, then each dialog in turn, shown. Each form is handed to a visitor while it shows.
// At the end the texts only a failure or a result writes are reached as a user meets them: a
// password the login refuses, a price field that holds no price, the question while an order
// waits, filled market, pending and closing orders, the report designer, and a trade line that
// drops while an order waits (the order's result unknown, the status line, a report whose lists
// cannot be fetched). The message boxes and result texts met are kept in RunTimeTexts.
//
// The program folder's "CntConfig.ini" has the debug key set, so the data module writes the text
// table back when the program ends: what it looked up, with the built-in texts as defaults where
// the language file has no entry.
#include "public/gbktext.h"
#include "terminal/charts/control/gp.h"
#include "terminal/charts/dialogs/addstr.h"
#include "terminal/charts/dialogs/frmchartobjs.h"
#include "terminal/charts/dialogs/frmindcontent.h"
#include "terminal/charts/dialogs/frmindicatorscfg.h"
#include "terminal/charts/frame/frmstockchart.h"
#include "terminal/charts/frame/zkchartxmng.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/reports/accountreports.h"
#include "terminal/windows/account/frmabout.h"
#include "terminal/windows/account/frmaccountdlgx.h"
#include "terminal/windows/account/frmaccountpwd.h"
#include "terminal/windows/account/frmbroadcastdlg.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/frmwarningdlg.h"
#include "terminal/windows/login/frmcustregister.h"
#include "terminal/windows/login/frmloginx.h"
#include "terminal/windows/main/frmexplorer.h"
#include "terminal/windows/news/formnewsdetail.h"
#include "terminal/windows/orders/frmordernewdlgex.h"
#include "terminal/windows/orders/frmorderselldlgex.h"
#include "terminal/windows/orders/frmtradependdlg.h"
#include "terminal/windows/orders/orderpanels.h"
#include "terminal/windows/orders/pricefield.h"
#include "terminal/windows/reports/accountreportrunner.h"
#include "terminal/windows/reports/frmaccountdv.h"
#include "terminal/windows/reports/frmaccountrpt.h"
#include "terminal/windows/reports/frmcustfundinout.h"
#include "terminal/windows/reports/frmreportdesigner.h"
#include "terminal/windows/reports/frmreportpreview.h"
#include "terminal/windows/start/terminalstart.h"
#include "tests/terminal/windows/demobrokersuite.h"
#include "tests/terminal/windows/modaldriver.h"
#include "tests/terminal/windows/widgetinput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace vlmtest {

inline bool WaitUntil(const std::function<bool()> &Done, int Ms)
{
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

// Puts DebugReport back as it was when it goes.
class DebugReportKeeper final
{
public:
    DebugReportKeeper() = default;
    DebugReportKeeper(const DebugReportKeeper &) = delete;
    DebugReportKeeper &operator=(const DebugReportKeeper &) = delete;
    ~DebugReportKeeper() { DebugReport = m_kept; }

private:
    bool m_kept = DebugReport;
};

// The login window's list of languages: its items in order.
enum TourLanguage { TourEnglish = 0, TourSimplified = 1, TourTraditional = 2 };

inline QString LanguageFileName(int Language)
{
    static const char *const names[] = {"English.lng", "Simplified.lng", "Traditional.lng"};
    return QString::fromLatin1(names[Language]);
}

class WindowTour : public DemoBrokerSuite<2>
{
protected:
    using Visitor = std::function<void(QWidget *Form)>;

    void SetUp() override
    {
        DemoBrokerSuite::SetUp();
        if (IsSkipped())
            return;
        folder.writeDistribution();
        folder.writeFile("CntConfig.ini", "[Client]\r\nDebug=1\r\n");
    }

    // With ShippedFile the language's file of lang/ lies in the program folder; without, the
    // table holds only what the program itself brings. Returns the table the program wrote back.
    QString Tour(int Language, bool ShippedFile, const Visitor &Visit)
    {
        const QString table = folder.file(LanguageFileName(Language));
        if (ShippedFile)
            EXPECT_TRUE(QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/lang/") + LanguageFileName(Language), table));
        else
            QFile::remove(table);
        // The statement template, for the report preview.
        QFile::copy(QStringLiteral(VLM_SOURCE_DIR "/terminal/reports/templates/vlm_RptCustSingle_cs.dat"),
                    folder.file(QStringLiteral("vlm_RptCustSingle_cs.dat")));
        DebugRunGuard debug{false};
        // The debug key sets DebugReport for the program's run; the next test starts without it.
        const DebugReportKeeper keepDebugReport;
        TTerminalStart start({folder.path(), folder.file("user.key")});
        {
            ModalDriver driver;
            driver.onWindow<TfrmLoginX>([&](TfrmLoginX *w) {
                w->cmblanguage->setCurrentIndex(Language);
                w->cmblanguageChange();
                Visit(w);
                // An earlier run of the same folder may have remembered the account.
                w->cmbUser->lineEdit()->clear();
                w->edtPwd->clear();
                typeText(w->cmbUser->lineEdit(), "demo");
                // A password GBK cannot hold is refused with a message before anything is sent.
                typeText(w->edtPwd, QStringLiteral("de\u0E23mo"));
                QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
                w->edtPwd->clear();
                typeText(w->edtPwd, "demo");
                // A proxy port that is no number is refused with a message too.
                const QString port = w->Edit2->text();
                w->Edit2->setText(QStringLiteral("80a"));
                w->BitBtn4->click();
                w->Edit2->setText(port);
                w->BitBtn4->click();
            });
            EXPECT_TRUE(start.Start({"-VLMUM"}));
            keepBoxes(driver);
        }
        auto *main = qobject_cast<TfrmExplorer *>(start.MainWindow());
        if (!main) {
            ADD_FAILURE() << "no main window";
            return table;
        }
        // The offscreen screen is 800x600 and would clamp the window; the check is at 1024x768.
        main->setAttribute(Qt::WA_DontShowOnScreen);
        main->show();
        main->resize(1024, 768);
        // The start timer joins the feed and opens the first chart; a position fills the grids.
        EXPECT_TRUE(WaitUntil([&] { return main->TickObserverRegistered(); }, 8000));
        TCustBillItem order = MarketBuy(*AppDM->Products().Items(0), AppDM->Customer(), AppDM->Customer().UnitSize);
        QByteArray err;
        const int positions = AppDM->Bills().Count();
        // Sent as an order dialog sends: its result has somebody waiting for it.
        struct TourOrder final : QObject, TTradeResultReceiver
        {
            void HandleTradeResult(const TTradeResultRec &) override {}
        } receiver;
        AppDM->Trading().SetTradeDlg(&receiver);
        EXPECT_TRUE(AppDM->Trading().NewOrder(order, err)) << err.toStdString();
        EXPECT_TRUE(WaitUntil([&] { return AppDM->Bills().Count() == positions + 1; }, 5000));
        EXPECT_TRUE(WaitUntil([] { return !AppDM->Trading().OrderAwaited(); }, 5000));
        AppDM->Trading().SetTradeDlg(nullptr);
        WaitUntil([] { return false; }, 500);
        Visit(main);
        // The quote tiles are made when their view is first shown: show it once, as a user who
        // picks it in the list above the board does, then go back to the board.
        main->cmbProListType->setCurrentIndex(1);
        QCoreApplication::processEvents();
        Visit(main);
        main->cmbProListType->setCurrentIndex(0);
        for (TGP *chart : main->findChildren<TGP *>())
            Visit(chart->Popup());
        VisitChartDialogs(*main, Visit);

        const QByteArray symbol = AppDM->Products().Items(0)->Symbol;
        const QByteArray bill = AppDM->Bills().Items(0)->BillId;
        const TDlgEnv env = TDlgEnv::FromAppDM();
        auto show = [&](QWidget *w) {
            w->show();
            QCoreApplication::processEvents();
            Visit(w);
        };
        {
            auto d = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(env);
            d->Prepare(TfrmOrderNewDlgEx::PageMarket, symbol);
            show(d.get());
            d->ShowPage(TfrmOrderNewDlgEx::PagePending);
            Visit(d.get());
        }
        {
            auto d = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(env);
            EXPECT_TRUE(d->PrepareClose(bill));
            show(d.get());
            EXPECT_TRUE(d->PrepareModify(bill));
            Visit(d.get());
        }
        {
            // No pending order: the caption is set before the order is looked for.
            auto d = TfrmBaseDlgEx::CreateWith<TfrmTradePendDlg>(env);
            d->Prepare("0");
            show(d.get());
        }
        show(TfrmBaseDlgEx::CreateWith<TfrmAccountDlgX>(env).get());
        show(TfrmBaseDlgEx::CreateWith<TfrmAccountPwd>(env).get());
        show(TfrmBaseDlgEx::CreateWith<TfrmBroadcastDlg>(env).get());
        for (const char *report : {CustSingleReport, CustTradeReport}) {
            auto d = TfrmBaseDlgEx::CreateWith<TfrmAccountRpt>(env, nullptr, -1.0);
            d->ShowReport(report);
            show(d.get());
        }
        {
            // A search fills the totals under the grid.
            auto d = TfrmBaseDlgEx::CreateWith<TfrmAccountDV>(env, nullptr);
            d->show();
            QTest::mouseClick(d->btnSearch, Qt::LeftButton);
            RunTimeTexts << d->lblTotal->text() << d->lblYield->text() << d->Cell(1, 0) << d->btnSearch->text();
            Visit(d.get());
        }
        {
            // A name GBK cannot hold, then one too long: each refused with a word naming the field.
            auto d = TfrmBaseDlgEx::CreateWith<TfrmCustRegister>(env, nullptr);
            show(d.get());
            ModalDriver driver;
            typeText(d->Edit1, QStringLiteral("Li\u0E23"));
            QTest::mouseClick(d->AdvGlowButton1, Qt::LeftButton);
            d->Edit1->clear();
            typeText(d->Edit1, QString(TfrmCustRegister::NameLimit + 1, u'x'));
            QTest::mouseClick(d->AdvGlowButton1, Qt::LeftButton);
            EXPECT_EQ(driver.boxes.size(), 2) << "the refused registration fields";
            keepBoxes(driver);
        }
        {
            // The folder has no agreement file: the window shows its own text in its place.
            auto d = TfrmBaseDlgEx::CreateWith<TfrmWarningDlg>(env, nullptr);
            show(d.get());
            RunTimeTexts << d->edtContent->toPlainText();
        }
        {
            const TWebPageFactory none = [](QWidget *) { return std::unique_ptr<TWebPage>(); };
            show(TfrmBaseDlgEx::CreateWith<TfrmCustFundInOut>(env, nullptr, none).get());
        }
        {
            TfrmAbout about;
            TCaptionAdapter::Apply(AppDM->Resources(), &about);
            about.FillAbout(AppDM->Distribution(), &AppDM->Resources());
            show(&about);
            RunTimeTexts << about.lblVersion->text();
        }
        {
            // Both reports in their preview (the debug key would open the designer instead).
            ModalDriver driver;
            driver.onWindow<TfrmReportPreview>([&](TfrmReportPreview *w) {
                Visit(w);
                w->reject();
            });
            const bool debugReport = DebugReport;
            DebugReport = false;
            const double now = AppDM->SysParams().GetServerNow();
            for (const char *report : {CustSingleReport, CustTradeReport})
                TAccountReportRunner::Run(*AppDM, report, now - 30, now, main);
            DebugReport = debugReport;
        }
        {
            TFormNewsDetail news(nullptr);
            TCaptionAdapter::Apply(AppDM->Resources(), &news);
            show(&news);
        }
        {
            // The report designer of the debug key.
            ModalDriver driver;
            driver.onWindow<TfrmReportDesigner>([&](TfrmReportDesigner *w) {
                Visit(w);
                w->reject();
            });
            const double now = AppDM->SysParams().GetServerNow();
            TAccountReportRunner::Run(*AppDM, CustSingleReport, now - 30, now, main);
        }
        OrderResults(env, symbol, bill, Visit);
        LineDrop(env, symbol, main, Visit);
        return table;
    }

    // The chart's dialogs, each opened the way the user opens it: the indicator settings from
    // the main window's action, the object list from the chart, the text tool's dialog by a
    // click into the price pane with the tool armed. The definitions' text editor is opened
    // from the settings only where editing is allowed, which the terminal never allows: it is
    // shown on its own, in the table's language.
    void VisitChartDialogs(TfrmExplorer &Main, const Visitor &Visit)
    {
        auto *charts = Main.findChild<TZKChartXMng *>();
        TfrmStockChart *frame = charts ? charts->ActiveChart() : nullptr;
        if (!frame) {
            ADD_FAILURE() << "no chart";
            return;
        }
        auto visitAndClose = [&](QDialog *d) {
            QCoreApplication::processEvents();
            Visit(d);
            d->reject();
        };
        ModalDriver driver;
        int shown = 0;
        driver.onWindow<TfrmIndicatorsCfg>([&](TfrmIndicatorsCfg *d) {
            ++shown;
            visitAndClose(d);
        });
        driver.onWindow<TfrmChartObjs>([&](TfrmChartObjs *d) {
            ++shown;
            visitAndClose(d);
        });
        driver.onWindow<TAddStr>([&](TAddStr *d) {
            ++shown;
            visitAndClose(d);
        });
        auto *options = Main.findChild<QAction *>(QStringLiteral("actChart_Option"));
        EXPECT_TRUE(options);
        if (options)
            options->trigger();
        frame->ShowObjectList();
        frame->StartDrawing(24);
        TGP *chart = frame->Chart;
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(chart->width() / 3, chart->height() / 3));
        EXPECT_EQ(shown, 3) << "a chart dialog did not open";

        TfrmIndContent editor(&Main);
        editor.ApplyTexts(&AppDM->Resources());
        editor.setWindowTitle(QStringLiteral("MA"));
        editor.show();
        QCoreApplication::processEvents();
        Visit(&editor);
        // Its compile check answers in a box, captioned as every box of the terminal.
        const qsizetype before = driver.boxes.size();
        editor.mmConent->setPlainText(QStringLiteral("A:=CLOSE;"));
        editor.btnCompile->click();
        EXPECT_EQ(driver.boxes.size(), before + 1);
        keepBoxes(driver);
    }

    // Message boxes and texts written at run time that the tour met, for the language checks;
    // product names in them are data and stand as the server sent them.
    QStringList RunTimeTexts;
    QStringList ProductNames;

private:
    void keepBoxes(const ModalDriver &Driver)
    {
        for (const ModalDriver::Box &b : Driver.boxes)
            RunTimeTexts << b.title << b.text;
    }

    // The new-order dialog's refusal of a field, the question while an order waits, a filled
    // market and a filled pending order; the close dialog's filled close.
    void OrderResults(const TDlgEnv &Env, const QByteArray &Symbol, const QByteArray &Bill, const Visitor &Visit)
    {
        QByteArray name;
        AppDM->Products().GetProductName(Symbol, name);
        ProductNames << FromGbk(name);
        ModalDriver driver;
        driver.setBoxAnswer(QMessageBox::No); // the order waits on
        {
            auto d = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(Env);
            d->Prepare(TfrmOrderNewDlgEx::PageMarket, Symbol);
            d->show();
            QTest::mouseClick(d->chbStop, Qt::LeftButton);
            d->edtStop->setFocus();
            d->edtStop->selectAll();
            QTest::keyClick(d->edtStop, Qt::Key_Delete);
            QTest::keyClicks(d->edtStop, QStringLiteral("abc"));
            clickAt(d->sPanel4);
            EXPECT_EQ(driver.boxes.size(), 1) << "the stop field that holds no price";
            QTest::mouseClick(d->chbStop, Qt::LeftButton);

            clickAt(d->sPanel4);
            EXPECT_EQ(d->CurrentPage(), TfrmOrderNewDlgEx::PageWaiting);
            QTest::mouseClick(d->AdvGlowButton1, Qt::LeftButton);
            EXPECT_TRUE(WaitUntil([&] { return d->CurrentPage() == TfrmOrderNewDlgEx::PageOK; }, 5000));
            RunTimeTexts << d->Label26->text();
            Visit(d.get());
        }
        {
            // Refused before anything is sent: no side, an entry price that is not of the chosen
            // type, a stop distance that reaches the price.
            auto d = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(Env);
            d->Prepare(TfrmOrderNewDlgEx::PagePending, Symbol);
            d->show();
            const qsizetype boxes = driver.boxes.size();
            QTest::mouseClick(d->AdvGlowButton4, Qt::LeftButton);
            d->rbSell->click();
            d->cmbPendType->setCurrentIndex(1); // a sell stop, priced above the market
            d->edtStopLimit->setValue(d->edtStopLimit->value() * 1.05);
            QTest::mouseClick(d->AdvGlowButton4, Qt::LeftButton);
            auto m = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(Env);
            m->Prepare(TfrmOrderNewDlgEx::PageMarket, Symbol);
            m->show();
            m->chbStop->setChecked(true);
            m->edtStop->setValue(m->edtStop->maximum());
            clickAt(m->sPanel4);
            EXPECT_EQ(driver.boxes.size(), boxes + 3) << "no side, wrong type, stop at or below 0";
        }
        {
            auto d = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(Env);
            d->Prepare(TfrmOrderNewDlgEx::PagePending, Symbol);
            d->show();
            d->rbBuy->click();
            // Well below the market: the demo broker's prices move meanwhile, and the proposed
            // entry stands at the least distance the broker accepts.
            d->edtStopLimit->setValue(d->edtStopLimit->value() * 0.98);
            QTest::mouseClick(d->AdvGlowButton4, Qt::LeftButton);
            EXPECT_TRUE(WaitUntil([&] { return d->CurrentPage() == TfrmOrderNewDlgEx::PageOK; }, 5000))
                << d->Label27->text().toStdString();
            RunTimeTexts << d->Label26->text();
        }
        {
            auto d = TfrmBaseDlgEx::CreateWith<TfrmOrderSellDlgEx>(Env);
            EXPECT_TRUE(d->PrepareClose(Bill));
            d->show();
            clickAt(d->sPanel3);
            EXPECT_TRUE(WaitUntil([&] { return d->CurrentPage() == TfrmOrderSellDlgEx::PageOK; }, 5000))
                << d->Label26->text().toStdString();
            RunTimeTexts << d->Label11->text();
        }
        keepBoxes(driver);
    }

    // The broker drops the trade line just before an order goes out: the order's result is
    // unknown, the status line says the line is down and then back, and a report asked for
    // meanwhile cannot fetch its lists.
    void LineDrop(const TDlgEnv &Env, const QByteArray &Symbol, TfrmExplorer *Main, const Visitor &Visit)
    {
        ModalDriver driver;
        driver.onWindow<TfrmReportPreview>([&](TfrmReportPreview *w) {
            Visit(w);
            w->reject();
        });
        // The status line's texts while the line is down or coming back.
        bool sawLineDown = false;
        const QMetaObject::Connection watch = QObject::connect(&AppDM->Trading(), &TClientTrading::LineStateChanged,
                                                               Main, [&](TClientTrading::TLineState State) {
                                                                   if (State == TClientTrading::TLineState::Connected)
                                                                       return;
                                                                   sawLineDown = true;
                                                                   RunTimeTexts << Main->lblLineState->text();
                                                               });
        auto d = TfrmBaseDlgEx::CreateWith<TfrmOrderNewDlgEx>(Env);
        d->Prepare(TfrmOrderNewDlgEx::PageMarket, Symbol);
        d->show();
        // Nothing runs meanwhile: the terminal learns of the drop only after the order is out.
        EXPECT_TRUE(s_broker->dropTradeConnections());
        clickAt(d->sPanel4);
        EXPECT_TRUE(WaitUntil([&] { return d->CurrentPage() == TfrmOrderNewDlgEx::PageFailed; }, 5000));
        RunTimeTexts << d->Label27->text() << d->PageControl1->tabText(d->PageControl1->indexOf(d->tbsFailed));
        // The order stays outstanding until the reload after the re-login: another is refused.
        EXPECT_TRUE(AppDM->Trading().OrderAwaited());
        QTest::mouseClick(d->AdvGlowButton3, Qt::LeftButton);
        clickAt(d->sPanel4);
        EXPECT_EQ(d->CurrentPage(), TfrmOrderNewDlgEx::PageFailed);
        RunTimeTexts << d->Label27->text();
        // Visited with the failed page under its own title (the form's text of that tab).
        Visit(d.get());
        const double now = AppDM->SysParams().GetServerNow();
        const bool debugReport = DebugReport;
        DebugReport = false;
        TAccountReportRunner::Run(*AppDM, CustTradeReport, now - 30, now, Main);
        DebugReport = debugReport;
        // The keep-alive brings the line back and the session logs in again.
        EXPECT_TRUE(
            WaitUntil([] { return AppDM->Trading().LineState() == TClientTrading::TLineState::Connected; }, 15000));
        QObject::disconnect(watch);
        EXPECT_TRUE(sawLineDown);
        keepBoxes(driver);
    }
};

} // namespace vlmtest
