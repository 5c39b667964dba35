// The account figures: the texts of a fixture customer, and refills on ticks that recomputed them.
#include "public/gbktext.h"
#include "public/tickrec.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/customer.h"
#include "terminal/windows/account/frmaccountdlgx.h"
#include "tests/support/testpeer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using vlmtest::TestPeer;

namespace {

// Shows a hand-filled customer record in the account dialog and compares the field texts. The
// environment holds pointers to the record and to the tick store, so a test can change the record
// while the dialog is open. Such a change reaches the fields through a tick sent by the store, and
// only if the record is flagged as changed. The dialog must have registered itself before a tick
// is sent.
class AccountFigures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c.CustId = "D100";
        c.FirstName = ToGbk(QStringLiteral("张三"));
        // Zeros are spread on purpose: Comm and MTMpl must come out blank, while Balance and MC
        // must come out as "0.00".
        c.Comm = 0;
        c.Prms = -1.5;
        c.MTMpl = 0;
        c.Netpl = 12.346;
        c.OpenTrades = 3;
        c.Balance = 0;
        c.Equity = 12345.678;
        c.usedMrg = 100;
        // The scales are percentages of Equity: 100 / 12345.678 is 0.81 %, and the usable 12245.68
        // is 99.19 %. They are given ready-made, as the dialog only formats them.
        c.usedMrgScale = 0.81;
        c.usblMrg = 12245.68;
        c.usblMrgScale = 99.19;
        c.MC = 0;
        store.AddSymbol("EURUSD", "EURUSD", 0.0001, 3);
        store.SetActive(true);
        env.Customer = &c;
        env.TickStore = &store;
    }

    // The texts come in the order of Edits, which is also the order of the expected list; index 7
    // is Balance and index 8 is Equity.
    static QStringList shown(const TfrmAccountDlgX &d)
    {
        QStringList texts;
        for (const QLineEdit *e : d.Edits)
            texts << e->text();
        return texts;
    }

    TCustomerItem c;
    TTickContainer store;
    TDlgEnv env;
};

TEST_F(AccountFigures, FourteenFiguresWithTheirFormats)
{
    auto d = TfrmBaseDlgEx::CreateWith<TfrmAccountDlgX>(env);
    // Amounts are rounded to two decimals and grouped by thousands: 12.346 becomes "12.35" and
    // 12345.678 becomes "12,345.68".
    const QStringList expected = {
        "D100",      QStringLiteral("张三"),
        "",      // Comm zero: blank
        "-1.50", // Prms
        "",      // MTMpl zero: blank
        "12.35", // Netpl
        "3",     // OpenTrades without decimals
        "0.00",  // Balance zero shown
        "12,345.68", "100.00",
        "0.81",      "12,245.68",
        "99.19",
        "0.00", // MC zero shown
    };
    EXPECT_EQ(shown(*d), expected);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("账户信息"));
    EXPECT_EQ(d->Labels[13]->text(), QStringLiteral("冻结："));
    for (const QLineEdit *e : d->Edits)
        EXPECT_TRUE(e->isReadOnly());
    d->btnOK->click();
    // OK only closes this read-only dialog, so even that button gives Rejected.
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(AccountFigures, ATickRefillsOnlyWhenTheFiguresWereRecomputed)
{
    auto d = TfrmBaseDlgEx::CreateWith<TfrmAccountDlgX>(env);
    d->show();
    // Registration may come some time after show; a tick sent earlier would not reach the dialog.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return d->Registered(); }, 3000));
    TTickRec t;
    t.SetSymbol("EURUSD");
    t.Bid = 1.1;
    t.Ask = 1.1002;

    c.Balance = 500;
    // The balance already differs from the field, so the "0.00" below shows that the flag, not a
    // comparison of values, decides on a refill.
    c.Changed = false;
    store.DispatchTick45(t);
    EXPECT_EQ(d->Edits[7]->text(), "0.00");

    // The same tick again with only the flag changed.
    c.Changed = true;
    store.DispatchTick45(t);
    EXPECT_EQ(d->Edits[7]->text(), "500.00");

    // Closed: no further refills.
    d->reject();
    c.Balance = 700;
    store.DispatchTick45(t);
    EXPECT_EQ(d->Edits[7]->text(), "500.00");
}

TEST_F(AccountFigures, AValueLongerThanItsFieldShowsItsStartAndAllOfItInTheToolTip)
{
    c.CustId = "0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ";
    c.Equity = -12345678901234.5;
    auto d = TfrmBaseDlgEx::CreateWith<TfrmAccountDlgX>(env);
    d->show();
    const QStringList texts = shown(*d);
    for (const int i : {0, 8}) {
        SCOPED_TRACE(i);
        const QLineEdit *e = d->Edits[i];
        // Guards the test's own premise: in a font or layout where the text fitted, the checks
        // below would prove nothing. It needs the real width, hence the show above.
        ASSERT_GT(e->fontMetrics().horizontalAdvance(e->text()), e->width()); // it cannot fit
        // QLineEdit::setText leaves the cursor at the end, which scrolls a long text to its tail;
        // the dialog has to move it back to 0.
        EXPECT_EQ(e->cursorPosition(), 0);
        EXPECT_EQ(e->toolTip(), texts[i]);
    }
    EXPECT_EQ(texts[0], QString::fromLatin1(c.CustId));
    EXPECT_EQ(texts[8], "-12,345,678,901,234.50");

    // A refill keeps the start in view.
    ASSERT_TRUE(TestPeer::waitUntil([&] { return d->Registered(); }, 3000));
    // Another value of the same length, so the refill sets a new text and the cursor has to be put
    // back once more.
    c.Equity = -22345678901234.5;
    c.Changed = true;
    TTickRec t;
    t.SetSymbol("EURUSD");
    t.Bid = 1.1;
    t.Ask = 1.1002;
    store.DispatchTick45(t);
    EXPECT_EQ(d->Edits[8]->text(), "-22,345,678,901,234.50");
    EXPECT_EQ(d->Edits[8]->cursorPosition(), 0);
    EXPECT_EQ(d->Edits[8]->toolTip(), "-22,345,678,901,234.50");
}

TEST_F(AccountFigures, WithoutACustomerTheFieldsStayEmpty)
{
    // Taken out before the dialog is created, so the very first fill already meets the null
    // pointer.
    env.Customer = nullptr;
    auto d = TfrmBaseDlgEx::CreateWith<TfrmAccountDlgX>(env);
    for (const QString &s : shown(*d))
        EXPECT_TRUE(s.isEmpty());
}

} // namespace
