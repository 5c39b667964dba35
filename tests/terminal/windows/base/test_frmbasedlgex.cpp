/*
 * Takes small probe dialogs through the life of TfrmBaseDlgEx: creation with translation,
 * registration for ticks by a timer, and the ways a dialog can end. The fixture owns the text
 * table and the tick store and passes pointers to them in a TDlgEnv, so every dialog has to be
 * gone before the fixture is. The store's observer count shows from outside whether a dialog is
 * registered, and it must be back at 0 after closing, freeing or deletion by a parent. The last
 * test covers the session's pointer to a dialog in the same way.
 */
#include "public/gbktext.h"
#include "public/tickrec.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/frmbasedlgex.h"
#include "tests/support/testpeer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using vlmtest::TestPeer;

namespace {

// A dialog that shows prices: what its hooks saw.
class TfrmProbe final : public TfrmBaseDlgEx
{
public:
    // Sets design texts only. Translation happens later, at creation, and finds the texts under
    // the object names given here.
    explicit TfrmProbe(bool wantTicks, QWidget *parent = nullptr) : TfrmBaseDlgEx(parent), m_wantTicks(wantTicks)
    {
        setObjectName("frmProbe");
        setWindowTitle("Probe");
        auto *layout = new QVBoxLayout(this);
        Label1 = new QLabel("Price", this);
        Label1->setObjectName("Label1");
        layout->addWidget(Label1);
        cmbSide = new QComboBox(this);
        cmbSide->setObjectName("cmbSide");
        layout->addWidget(cmbSide);
    }

    QLabel *Label1;
    QComboBox *cmbSide;
    // Keeps the label as it was when the hook ran, which is the only way to see afterwards that
    // translation came first.
    QString labelSeenByApplyCaptions;
    int applyCaptionsCalls = 0;
    QList<TTickRec> ticks;
    QList<TTradeResultRec> results;

    void HandleTradeResult(const TTradeResultRec &result) override { results.append(result); }

protected:
    // EnableTicks only asks for ticks. The dialog becomes an observer later, when the registration
    // timer fires.
    void FormCreate() override
    {
        TfrmBaseDlgEx::FormCreate();
        if (m_wantTicks)
            EnableTicks();
    }
    // Adds an item on each call, so a second run would show as a double entry in the box as well
    // as in the counter.
    void ApplyCaptions() override
    {
        ++applyCaptionsCalls;
        labelSeenByApplyCaptions = Label1->text();
        cmbSide->addItem(GetResText("Sell", QStringLiteral("Sell")));
    }
    void HandleTick(TTickUpdateObserver *, const TTickRec &tick) override { ticks.append(tick); }

private:
    bool m_wantTicks;
};

// The ask lies 0.0002 above the bid: a bid of 1.1 gives an ask of 1.1002.
TTickRec tick(const char *symbol, double bid)
{
    TTickRec t;
    t.SetSymbol(symbol);
    t.Bid = bid;
    t.Ask = bid + 0.0002;
    return t;
}

class BaseDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.AddSymbol("EURUSD", "EURUSD", 0.0001, 3);
        store.SetActive(true); // no host: no feed, but ticks can be dispatched
        res.AddResource("frmProbe", "Label1", ToGbk(QStringLiteral("价格")), true);
        // The environment holds plain pointers to the members below and owns neither of them.
        env.Resources = &res;
        env.TickStore = &store;
    }

    TSYSResources res;
    TTickContainer store;
    TDlgEnv env;
};

TEST_F(BaseDialog, CreationTranslatesFirstAndThenRunsTheDerivedHookOnce)
{
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmProbe>(env, false);
    // CreateWith has finished the creation before it returns; showing the dialog below must not
    // run it again.
    EXPECT_TRUE(dlg->Created());
    EXPECT_EQ(dlg->applyCaptionsCalls, 1);
    EXPECT_EQ(dlg->labelSeenByApplyCaptions, QStringLiteral("价格"));
    // "Sell" is a built-in shared text.
    EXPECT_EQ(dlg->cmbSide->itemText(0), QStringLiteral("卖出"));
    dlg->show();
    EXPECT_EQ(dlg->applyCaptionsCalls, 1);
}

TEST_F(BaseDialog, ADialogShownWithoutCreateStillRunsItsCreationOnce)
{
    // Built directly, without CreateWith and without an environment, so the first show has to do
    // the creation. Hiding and showing again must not repeat it.
    TfrmProbe dlg(false);
    EXPECT_FALSE(dlg.Created());
    dlg.show();
    EXPECT_TRUE(dlg.Created());
    EXPECT_EQ(dlg.applyCaptionsCalls, 1);
    dlg.hide();
    dlg.show();
    EXPECT_EQ(dlg.applyCaptionsCalls, 1);
}

TEST_F(BaseDialog, TicksArriveOnlyAfterTheRegistrationTimerAndStopOnClose)
{
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmProbe>(env, true);
    dlg->show();
    EXPECT_FALSE(dlg->Registered());
    // A tick sent before registration is lost, not kept for later: the list holds just one tick
    // after the next one arrives.
    store.DispatchTick45(tick("EURUSD", 1.1));
    EXPECT_TRUE(dlg->ticks.isEmpty());

    // Waits with the event loop running, which the timer needs in order to fire; 3,000 ms is the
    // upper limit, not a fixed delay.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dlg->Registered(); }, 3000));
    EXPECT_EQ(store.ObserverCount(), 1);
    store.DispatchTick45(tick("EURUSD", 1.2));
    ASSERT_EQ(dlg->ticks.size(), 1);
    EXPECT_EQ(dlg->ticks[0].SymbolText(), QByteArray("EURUSD"));
    EXPECT_DOUBLE_EQ(dlg->ticks[0].Bid, 1.2);

    // Closing ends the registration but does not free the dialog, so its list can still be read
    // after the third tick.
    dlg->reject();
    EXPECT_FALSE(dlg->Registered());
    EXPECT_EQ(store.ObserverCount(), 0);
    store.DispatchTick45(tick("EURUSD", 1.3));
    EXPECT_EQ(dlg->ticks.size(), 1);
}

TEST_F(BaseDialog, ADialogClosedWithinItsFirstSecondNeverRegisters)
{
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmProbe>(env, true);
    dlg->show();
    // Closes with accept where the test above uses reject, so both ways out are covered.
    dlg->accept();
    // Closing stops the registration timer, so no later second can register the dialog.
    EXPECT_FALSE(dlg->Timer1().isActive());
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->Registered());
    EXPECT_EQ(store.ObserverCount(), 0);
    store.DispatchTick45(tick("EURUSD", 1.1));
    EXPECT_TRUE(dlg->ticks.isEmpty());
}

TEST_F(BaseDialog, ADialogFreedWithinItsFirstSecondNeverRegisters)
{
    {
        // The holder frees the dialog at the end of this block, before the timer has fired and
        // without a close.
        auto dlg = TfrmBaseDlgEx::CreateWith<TfrmProbe>(env, true);
        dlg->show();
    }
    // The timer died with the dialog: what is left in the event queue cannot register it.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.ObserverCount(), 0);
}

TEST_F(BaseDialog, ADialogFreedWithoutClosingLeavesTheTickStore)
{
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmProbe>(env, true);
    dlg->show();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dlg->Registered(); }, 3000));
    EXPECT_EQ(store.ObserverCount(), 1);
    // No accept or reject comes first, so the destructor alone has to take the dialog out of the
    // store.
    dlg.reset();
    EXPECT_EQ(store.ObserverCount(), 0);
    store.DispatchTick45(tick("EURUSD", 1.4)); // must not reach the freed dialog
}

TEST_F(BaseDialog, ADialogCanCloseItselfFromItsTickHook)
{
    // Closes from inside the hook, so the observer leaves the store while the store is still
    // handing out the tick. The dispatch has to cope with its observers changing under it.
    class TfrmClosing final : public TfrmBaseDlgEx
    {
    public:
        TfrmClosing() { setObjectName("frmClosing"); }
        int ticks = 0;

    protected:
        void FormCreate() override
        {
            TfrmBaseDlgEx::FormCreate();
            EnableTicks();
        }
        void HandleTick(TTickUpdateObserver *, const TTickRec &) override
        {
            ++ticks;
            reject();
        }
    };
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmClosing>(env);
    dlg->show();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dlg->Registered(); }, 3000));
    store.DispatchTick45(tick("EURUSD", 1.1));
    store.DispatchTick45(tick("EURUSD", 1.2));
    // The second tick finds no observer, so the hook ran once.
    EXPECT_EQ(dlg->ticks, 1);
    EXPECT_EQ(store.ObserverCount(), 0);
}

TEST_F(BaseDialog, ResourceTextsComeFromTheTableWithDefaultsAddedAndSafeFormatting)
{
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmProbe>(env, false);
    // A key the table lacks returns the default and is also stored, under the empty form name that
    // shared texts use, so the next line finds it in GBK and in lower case.
    EXPECT_EQ(dlg->GetResText("NoSuchKey", QStringLiteral("默认")), QStringLiteral("默认"));
    EXPECT_EQ(res.GetResource("", "nosuchkey", "x"), ToGbk(QStringLiteral("默认")));

    // A translation whose placeholders do not fit falls back to the built-in text.
    res.AddResource("", "RegistCustSuccess", "Done %s %s %s", true);
    // Three placeholders do not fit two arguments. The result is the built-in text for this key,
    // not the default passed in, which would read "ok 7 7".
    EXPECT_EQ(dlg->FormatResText("RegistCustSuccess", QStringLiteral("ok %s %s"), {QString("7"), QString("7")}),
              QStringLiteral("注册账户成功, 登录名: 7  密码: 7"));
    // Two placeholders fit two arguments, so this translation is used, with the values in order.
    res.AddResource("", "RegistCustSuccess", "Id %s pw %s", true);
    EXPECT_EQ(dlg->FormatResText("RegistCustSuccess", QStringLiteral("ok %s %s"), {QString("7"), QString("8")}),
              QStringLiteral("Id 7 pw 8"));
    // This key has no built-in text, and %n is not accepted as a placeholder, so the default of
    // the call is the last resort.
    res.AddResource("", "Custom", "%n%s", true);
    EXPECT_EQ(dlg->FormatResText("Custom", QStringLiteral("fallback %s"), {QString("x")}),
              QStringLiteral("fallback x"));

    // Without a text table: the defaults.
    auto bare = TfrmBaseDlgEx::CreateWith<TfrmProbe>(TDlgEnv(), false);
    EXPECT_EQ(bare->Label1->text(), QStringLiteral("Price"));
    EXPECT_EQ(bare->GetResText("Sell", QStringLiteral("Sell")), QStringLiteral("Sell"));
    EXPECT_EQ(bare->FormatResText("X", QStringLiteral("a %s"), {QString("b")}), QStringLiteral("a b"));
}

TEST_F(BaseDialog, TheHolderToleratesADialogDeletedByItsParent)
{
    auto parent = std::make_unique<QWidget>();
    // The parent and the holder could both delete this dialog. Whichever comes first, the other
    // must not do it again.
    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmProbe>(env, true, parent.get());
    dlg->show();
    ASSERT_TRUE(TestPeer::waitUntil([&] { return dlg->Registered(); }, 3000));
    parent.reset();
    // The holder has turned null by itself, so its own end has nothing left to delete.
    EXPECT_FALSE(dlg);
    EXPECT_EQ(store.ObserverCount(), 0);
}

// The session hands a result only to the dialog that sent the order it answers; a dialog that
// merely registered (no order of its own outstanding) or is gone is never called.
TEST_F(BaseDialog, OrderResultsReachNoDialogThatSentNoOrder)
{
    TClientTrading session;
    TTradeResultRec sent;
    sent.BillId = "B0000123";
    sent.Price = 1.2345;
    sent.Status = TTradeResultRec::StatusDone;
    const QByteArray wire = sent.Encode();
    QList<TTradeResultRec> late;
    // Collects results that reach no dialog; the signal is the session's way out for them.
    QObject::connect(&session, &TClientTrading::LateOrderResult, [&](const TTradeResultRec &r) { late.append(r); });

    auto dlg = TfrmBaseDlgEx::CreateWith<TfrmProbe>(env, false);
    // Makes the dialog known to the session without any order being sent from it.
    session.SetTradeDlg(dlg.get());
    // The result counts as received even though no dialog takes it, and goes out through
    // LateOrderResult.
    EXPECT_TRUE(session.RecvTradeResult(wire.constData(), int(wire.size())));
    EXPECT_TRUE(dlg->results.isEmpty());
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late[0].BillId, QByteArray("B0000123"));

    // Freeing the dialog clears the session's pointer to it, so the same result can arrive again
    // without a call into a freed object.
    dlg.reset();
    EXPECT_EQ(session.TradeDlg(), nullptr);
    EXPECT_TRUE(session.RecvTradeResult(wire.constData(), int(wire.size())));
}

} // namespace
