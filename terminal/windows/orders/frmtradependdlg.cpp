/*
 * Shows one pending order and sends a change of its stop and limit, or its cancellation. Open
 * creates the dialog, and Prepare copies the order under the list's lock and hands over to
 * LoadPending, which selects the product, derives the price bounds and fills the fields.
 * ModifyOrder commits the typed text, validates it against those bounds and sends; DeleteOrder
 * sends straight away. Both go through RunRequest and, on success, Succeeded, which stores the
 * results that Open reads after the modal run. m_hasBounds decides throughout whether prices can
 * be checked and sent.
 */
#include "terminal/windows/orders/frmtradependdlg.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "public/numeric.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/orders/orderwait.h"
#include "terminal/windows/orders/orderwidgets.h"
#include "terminal/windows/orders/pricefield.h"
#include "terminal/windows/orders/quantitycombo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using OrderWidgets::Button;
using OrderWidgets::Label;
using OrderWidgets::ReadOnlyEdit;

bool TfrmTradePendDlg::Open(QWidget *Parent, const QByteArray &BillId, QByteArray &OutBillId, QString &Text, int &Qty,
                            double &Price)
{
    auto dlg = TfrmBaseDlgEx::Create<TfrmTradePendDlg>(Parent);
    if (!dlg->Prepare(BillId))
        return false;
    const int result = dlg->exec();
    // The modal run has its own event loop, in which the dialog can be destroyed, so the handle is
    // tested before the results are read. The output parameters stay untouched on False.
    if (!dlg || result != QDialog::Accepted)
        return false;
    OutBillId = BillId;
    Text = dlg->ResultText();
    Qty = dlg->ResultQty();
    Price = dlg->ResultPrice();
    return true;
}

TfrmTradePendDlg::TfrmTradePendDlg(QWidget *parent) : TfrmTradeBaseDlg(parent)
{
    setObjectName(QStringLiteral("frmTradePendDlg"));
    setWindowTitle(QStringLiteral("Pending Order"));
    // Product and quantity belong to the existing order and are for display only.
    cmbPro->setEnabled(false);
    cmbQty->setEnabled(false);
    cmbType->addItem(QStringLiteral("挂单"));

    auto *body = new QVBoxLayout(Body());
    body->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(QStringLiteral("未决订单"), Body());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label(GroupBox1, "Label7", QStringLiteral("类型：")), 0, 0);
    cmbBS2 = new QComboBox(GroupBox1);
    cmbBS2->setObjectName(QStringLiteral("cmbBS2"));
    cmbBS2->addItems({QStringLiteral("卖出止盈"), QStringLiteral("卖出止损"), QStringLiteral("买入止盈"),
                      QStringLiteral("买入止损")});
    cmbBS2->setEnabled(false);
    grid->addWidget(cmbBS2, 0, 1);
    grid->addWidget(Label(GroupBox1, "Label8", QStringLiteral("价格：")), 1, 0);
    edtOpenPrice = ReadOnlyEdit(GroupBox1, "edtOpenPrice");
    grid->addWidget(edtOpenPrice, 1, 1);
    Label9 = Label(GroupBox1, "Label9", QStringLiteral("止损："));
    grid->addWidget(Label9, 2, 0);
    edtStop2 = new TPriceField(GroupBox1);
    edtStop2->setObjectName(QStringLiteral("edtStop2"));
    grid->addWidget(edtStop2, 2, 1);
    grid->addWidget(Label(GroupBox1, "Label10", QStringLiteral("参考：")), 2, 2);
    edtStopHint = Label(GroupBox1, "edtStopHint");
    grid->addWidget(edtStopHint, 2, 3);
    Label11 = Label(GroupBox1, "Label11", QStringLiteral("止盈："));
    grid->addWidget(Label11, 3, 0);
    edtLimit2 = new TPriceField(GroupBox1);
    edtLimit2->setObjectName(QStringLiteral("edtLimit2"));
    grid->addWidget(edtLimit2, 3, 1);
    grid->addWidget(Label(GroupBox1, "Label12", QStringLiteral("参考：")), 3, 2);
    edtLimitHint = Label(GroupBox1, "edtLimitHint");
    grid->addWidget(edtLimitHint, 3, 3);
    grid->setColumnStretch(3, 1);
    body->addWidget(GroupBox1);

    btnSubmit2 = Button(Body(), "btnSubmit2", QStringLiteral("删除订单"));
    btnCancel2 = Button(Body(), "btnCancel2", QStringLiteral("取消"));
    btnSubmit6 = Button(Body(), "btnSubmit6", QStringLiteral("修改订单"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSubmit2);
    buttons->addStretch();
    buttons->addWidget(btnSubmit6);
    buttons->addWidget(btnCancel2);
    body->addLayout(buttons);
    body->addStretch();

    m_wait = std::make_unique<TOrderWait>(*this, nullptr, nullptr);
    m_wait->SetSendControls({btnSubmit2, btnSubmit6});
    // The handlers read m_bounds when a spin happens, so they use what LoadPending stored after
    // construction.
    edtStop2->OnSpin = [this](int) { return SpinToBound(edtStop2, m_bounds.StopBound); };
    edtLimit2->OnSpin = [this](int) { return SpinToBound(edtLimit2, m_bounds.LimitBound); };
    connect(btnSubmit6, &QPushButton::clicked, this, &TfrmTradePendDlg::ModifyOrder);
    connect(btnSubmit2, &QPushButton::clicked, this, &TfrmTradePendDlg::DeleteOrder);
    connect(btnCancel2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    resize(420, 330);
}

TfrmTradePendDlg::~TfrmTradePendDlg() = default;

void TfrmTradePendDlg::ApplyCaptions()
{
    cmbType->setItemText(0, GetResText("PendingBill", QStringLiteral("挂单")));
    // The order of the entries is the index rule of LoadPending: sell before buy, and within each
    // side limit entry before stop entry. Changing it here alone would label orders wrongly.
    const struct
    {
        const char *key;
        QString text;
    } sides[] = {{"SellEL", QStringLiteral("卖出止盈")},
                 {"SellES", QStringLiteral("卖出止损")},
                 {"BuyEL", QStringLiteral("买入止盈")},
                 {"BuyES", QStringLiteral("买入止损")}};
    for (int i = 0; i < 4; ++i)
        cmbBS2->setItemText(i, GetResText(sides[i].key, sides[i].text));
    cmbType->setCurrentIndex(0);
    cmbBS2->setCurrentIndex(0);
}

// Reached through SelectSymbol when a product loads, not on ticks, so prices being edited survive
// price updates.
void TfrmTradePendDlg::ShowQuote()
{
    TfrmTradeBaseDlg::ShowQuote();
    const int d = m_product.D();
    for (TPriceField *f : {edtStop2, edtLimit2}) {
        // One spin step is one unit of the last decimal: 4 decimals give 0.0001, 2 give 0.01.
        f->SetPrecision(d, std::pow(10.0, -d));
        f->setValue(0);
    }
}

bool TfrmTradePendDlg::Prepare(const QByteArray &BillId)
{
    setWindowTitle(FormatResText("PendingOrderCaption", QStringLiteral("Pending Order # %s"), {BillId}));
    TCustBills *pending = Session() ? Session()->PendBills : nullptr;
    bool found = false;
    if (pending) {
        // The found pointer refers to the list's own record, so the copy is made before the lock
        // is released.
        QMutexLocker lock(&pending->Mutex());
        TCustBillItem *bill = nullptr;
        if (pending->Find(BillId, bill) && bill) {
            m_bill = *bill;
            found = true;
        }
    }
    if (!found) {
        // Not an exception: it would have to cross the event loop. The caller sees False.
        LogFmt("Application Error: %s", "not Found Bill");
        return false;
    }
    LoadPending();
    PageControl1->setCurrentWidget(TabSheet1);
    return true;
}

void TfrmTradePendDlg::LoadPending()
{
    // SelectSymbol leaves m_product alone when the combo lacks the symbol. Without the clear, an
    // earlier product could stay valid.
    m_product.Clear();
    SelectSymbol(m_bill.Symbol);
    // Only an active product of the list gives bounds; without one the order can still be
    // cancelled, but new prices cannot be checked and are not sent.
    m_hasBounds = m_product.Valid() && m_product->Symbol.compare(m_bill.Symbol, Qt::CaseInsensitive) == 0;
    const bool sell = !m_bill.IsBuy();
    {
        const QSignalBlocker block(cmbBS2);
        // Every type other than "EL" counts as a stop entry. A buy order of type "ES" gives 2 + 1
        // = 3, the last entry of the combo.
        const int kind = m_bill.stype == "EL" ? 0 : 1;
        cmbBS2->setCurrentIndex((sell ? 0 : 2) + kind);
    }

    // The part not yet closed: a quantity of 5 with 2 closed leaves 3. When nothing is left, the
    // combo gets an empty list.
    const int open = m_bill.Qty - m_bill.CloseQty;
    const double lotScale = Customer() ? Customer()->GetLotScale() : 0;
    const QByteArray qtyList = Session() && Session()->Company ? Session()->Company->QtyList : QByteArray();
    cmbQty->SetEntries(open > 0 ? BuildQuantityList(qtyList, lotScale, open) : QList<TQuantityEntry>());
    cmbQty->SelectUnits(open);
    edtAmount->setText(QString::number(m_bill.Amount - m_bill.CloseAmount));

    const int d = m_hasBounds ? m_product.D() : 4;
    // Without a matching product the number of decimals is unknown, so the price appears in its
    // shortest form.
    edtOpenPrice->setText(m_hasBounds ? FormatAmount(d, true, m_bill.OpenPrice) : ShortestDecimal(m_bill.OpenPrice));
    if (m_hasBounds) {
        // Computed once per load from the order's open price; ticks do not renew the bounds or the
        // hints.
        m_bounds = PendingBounds(m_product.Item(), sell, m_bill.OpenPrice);
        const QString stop = FormatAmount(d, m_bounds.StopBound);
        const QString limit = FormatAmount(d, m_bounds.LimitBound);
        // The allowed side depends on the direction: a sell order has its stop at or above the
        // bound and its limit at or below, a buy order the reverse.
        edtStopHint->setText(sell ? QStringLiteral(">= ") + stop : QStringLiteral("<= ") + stop);
        edtLimitHint->setText(sell ? QStringLiteral("<= ") + limit : QStringLiteral(">= ") + limit);
    } else {
        m_bounds = TPendingBounds();
        edtStopHint->clear();
        edtLimitHint->clear();
    }
    // Has to follow SelectSymbol, whose ShowQuote sets both fields to 0.
    edtStop2->setValue(m_bill.Stop);
    edtLimit2->setValue(m_bill.Limit);
    m_wait->SetKeptOff(btnSubmit6, !m_hasBounds);
}

// True means the field was set to the bound here; False leaves the value as it is.
bool TfrmTradePendDlg::SpinToBound(TPriceField *Field, double Bound)
{
    if (!m_hasBounds)
        return false;
    const double v = Field->value();
    // Half a step of tolerance absorbs floating-point rounding. With a step of 0.0001, a first
    // click from 0 gives 0.0001 and jumps to the bound, while 1.2345 is far outside the tolerance
    // and spins normally.
    const double step = Field->singleStep();
    // An empty field, or one a first click has just moved off 0, jumps to the nearest allowed
    // price instead of creeping up from nothing.
    if (v == 0 || std::fabs(v - step) < step / 2) {
        Field->setValue(Bound);
        return true;
    }
    return false;
}

bool TfrmTradePendDlg::Validate()
{
    // Both colours are reset first, so a red mark from an earlier attempt does not outlast its
    // correction. At most one field is marked per call.
    edtStop2->SetTextColor(clWindowText);
    edtLimit2->SetTextColor(clWindowText);
    if (!m_hasBounds)
        return false;
    switch (CheckPendingStops(m_bounds, !m_bill.IsBuy(), edtStop2->value(), edtLimit2->value())) {
    case TOrderField::Stop2: edtStop2->SetTextColor(clRed); return false;
    case TOrderField::Limit2: edtLimit2->SetTextColor(clRed); return false;
    default: return true;
    }
}

bool TfrmTradePendDlg::RunRequest(bool Delete)
{
    // The edited prices go into a local copy. m_bill keeps the values from opening, and a
    // cancellation sends those unchanged.
    TCustBillItem order = m_bill;
    if (!Delete) {
        order.Stop = edtStop2->value();
        order.Limit = edtLimit2->value();
    }
    QString err;
    // The callable carries its own copies of the order and the flag and does not touch the dialog
    // or its fields.
    const TOrderWait::TOutcome outcome = m_wait->RunRequest(
        [order, Delete](TClientTrading &Session, QByteArray &Err, TOrderOutcome *Outcome) {
            return Delete ? Session.DeletePendingOrder(order, Err, Outcome) : Session.ModifyOrder(order, Err, Outcome);
        },
        err);
    // Only Failed brings up the box; any outcome other than Done returns False and leaves the
    // dialog open.
    if (outcome == TOrderWait::TOutcome::Failed)
        ShowInfoBox(Resources(), this, err); // the order in the list changes only when the server pushes it
    return outcome == TOrderWait::TOutcome::Done;
}

bool TfrmTradePendDlg::Busy() const
{
    return m_wait->Busy();
}

void TfrmTradePendDlg::reject()
{
    // A request on its way is waited for: its outcome has to be seen.
    if (m_wait->RefusesClose())
        return;
    TfrmTradeBaseDlg::reject();
}

void TfrmTradePendDlg::closeEvent(QCloseEvent *event)
{
    // The window's close button arrives here first, so the test of reject() is repeated; ignoring
    // the event keeps the window open.
    if (m_wait->RefusesClose()) {
        event->ignore();
        return;
    }
    TfrmTradeBaseDlg::closeEvent(event);
}

// The values come from the copy taken at opening, with the whole quantity rather than the open
// remainder. They are stored before done() ends the modal run.
void TfrmTradePendDlg::Succeeded(const QString &Text)
{
    m_resultText = Text;
    m_resultQty = m_bill.Qty;
    m_resultPrice = m_bill.OpenPrice;
    done(QDialog::Accepted);
}

void TfrmTradePendDlg::ModifyOrder()
{
    if (m_wait->Busy() || !m_hasBounds)
        return;
    // What the fields show is what is checked and sent, typed text included.
    for (const auto &[field, caption] : {std::pair{edtStop2, Label9}, std::pair{edtLimit2, Label11}}) {
        // The stop is taken before the limit, and the first text that is no price ends the attempt
        // with nothing sent.
        if (!field->Commit()) {
            OrderWidgets::RefuseField(*this, field, caption->text());
            return;
        }
    }
    // Validate reads the fields' values, so it has to come after both commits.
    if (!Validate())
        return;
    if (RunRequest(false))
        Succeeded(QStringLiteral("修改委托订单"));
}

// Neither bounds nor field texts matter here, so an order without a listed product can be
// cancelled even with unusable text in the fields.
void TfrmTradePendDlg::DeleteOrder()
{
    if (m_wait->Busy())
        return;
    if (RunRequest(true))
        Succeeded(QStringLiteral("取消委托订单"));
}
