/*
 * Shows one open position in a modal dialog and either closes some or all of it at market or
 * changes its stop and limit. OpenClose and OpenModify create the dialog, copy the position into
 * m_bill and run it; from then on the code works on that copy, and ticks refresh only its floating
 * result. A close goes out through m_wait and finishes when HandleTradeResult accepts the pushed
 * result, while a modification finishes with the outcome of its own request. The product snapshot
 * supplies the decimals, distances and quotes behind both pages, so it has to be loaded before any
 * price is formatted.
 */
#include "terminal/windows/orders/frmorderselldlgex.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "public/numeric.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/elidedtext.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/orders/orderpageflow.h"
#include "terminal/windows/orders/orderpanels.h"
#include "terminal/windows/orders/orderrules.h"
#include "terminal/windows/orders/ordertexts.h"
#include "terminal/windows/orders/orderwait.h"
#include "terminal/windows/orders/orderwidgets.h"
#include "terminal/windows/orders/pricefield.h"
#include "terminal/windows/orders/quantitycombo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using OrderWidgets::Button;
using OrderWidgets::Label;
using OrderWidgets::Named;
using OrderWidgets::ReadOnlyEdit;

namespace {

// Design widths of the labels that show names from the server: the product over the whole
// dialog, the account in its field.
constexpr int ProductLabelWidth = 400;
constexpr int AccountLabelWidth = 120;

} // namespace

// Returns true only if the position was found and the dialog then ended as accepted. A position
// that cannot be found gives false without any window being shown.
bool TfrmOrderSellDlgEx::OpenClose(QWidget *Parent, const QByteArray &BillId)
{
    auto dlg = TfrmBaseDlgEx::Create<TfrmOrderSellDlgEx>(Parent);
    if (!dlg->PrepareClose(BillId))
        return false;
    const int result = dlg->exec();
    // The modal loop runs events, so dlg is tested again before the result counts; the code itself
    // is kept in a local and nothing is read through dlg here.
    return dlg && result == QDialog::Accepted;
}

// False also covers a run in which the user submitted unchanged prices, because Modify ends that
// case as rejected.
bool TfrmOrderSellDlgEx::OpenModify(QWidget *Parent, const QByteArray &BillId)
{
    auto dlg = TfrmBaseDlgEx::Create<TfrmOrderSellDlgEx>(Parent);
    if (!dlg->PrepareModify(BillId))
        return false;
    const int result = dlg->exec();
    return dlg && result == QDialog::Accepted;
}

TfrmOrderSellDlgEx::TfrmOrderSellDlgEx(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmOrderSellDlgEx"));
    setWindowTitle(QStringLiteral("Order"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));

    auto *root = new QVBoxLayout(this);
    Label1 = Label(this, "Label1");
    Label1->setFont(DesignFont(QStringLiteral("宋体"), 16, true));
    Label1->setMinimumHeight(28);
    root->addWidget(Label1);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // The page builders create the widgets that the connections and helper objects below use, so
    // they have to run before those.
    tbsUpdate = BuildModifyPage();
    tbsCT = BuildClosePage();
    tbsWaiting = OrderWidgets::WaitingPage("tbsWaiting", AdvGlowButton3, "AdvGlowButton3");
    tbsOK = OrderWidgets::ResultPage("tbsOK", Label11, "Label11", AdvGlowButton1, "AdvGlowButton1");
    tbsFailed = OrderWidgets::ResultPage("tbsFailed", Label26, "Label26", AdvGlowButton2, "AdvGlowButton2");
    PageControl1->addTab(tbsUpdate, QStringLiteral("委托平仓"));
    PageControl1->addTab(tbsCT, QStringLiteral("市价平仓"));
    PageControl1->addTab(tbsWaiting, QStringLiteral("等待"));
    PageControl1->addTab(tbsOK, QStringLiteral("确定"));
    PageControl1->addTab(tbsFailed, QStringLiteral("错误"));
    root->addWidget(PageControl1);
    // This list is in a different order from the tabs added above: tbsCT precedes tbsUpdate and
    // tbsFailed precedes tbsOK. Pages are switched through m_pages with the Page constants, so a
    // tab index must not be used in their place.
    m_pages = std::make_unique<TOrderPageFlow>(PageControl1,
                                               QList<QWidget *>{tbsCT, tbsUpdate, tbsWaiting, tbsFailed, tbsOK});
    m_pages->SetDefaultButton(PageOK, AdvGlowButton1);
    m_pages->SetDefaultButton(PageFailed, AdvGlowButton2);
    m_wait = std::make_unique<TOrderWait>(*this, m_pages.get(), Label26);
    // These are the two controls that start a request: the price panel for a close and the submit
    // button for a modification.
    m_wait->SetSendControls({sPanel3, AdvGlowButton4});

    // The casts give the initializer list one element type, since TQuantityCombo and QComboBox
    // pointers would not deduce to a common one.
    for (QComboBox *combo : {static_cast<QComboBox *>(cmbQty), static_cast<QComboBox *>(cmbQty2), cmbBS, cmbBS2})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfrmOrderSellDlgEx::QuantityChange);
    connect(chbStop, &QCheckBox::toggled, this, &TfrmOrderSellDlgEx::StopChecked);
    connect(chbLimit, &QCheckBox::toggled, this, &TfrmOrderSellDlgEx::LimitChecked);
    connect(sPanel3, &TClickPanel::clicked, this, &TfrmOrderSellDlgEx::CloseAtMarket);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &TfrmOrderSellDlgEx::Modify);
    connect(AdvGlowButton6, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(AdvGlowButton3, &QPushButton::clicked, m_wait.get(), &TOrderWait::AskCancel);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // The failed page always leads back to the close page. Only a close uses that page here; a
    // failed modification is reported in a message box and stays on its own page.
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { ShowPage(PageClose); });
    resize(430, 380);
}

TfrmOrderSellDlgEx::~TfrmOrderSellDlgEx()
{
    // The session holds a single receiver, and another dialog may have registered since. The slot
    // is cleared only if it still points here, so a newer dialog keeps its results while this one
    // leaves no dangling pointer. The cast makes the comparison use the address of the receiver
    // base.
    if (TClientTrading *session = Session()) {
        if (session->TradeDlg() == static_cast<TTradeResultReceiver *>(this))
            session->SetTradeDlg(nullptr);
    }
}

// The page is created without a parent; addTab in the constructor hands it to PageControl1, which
// owns it from then on. Child widgets belong to the page.
QWidget *TfrmOrderSellDlgEx::BuildModifyPage()
{
    auto *page = Named(new QWidget, "tbsUpdate");
    auto *grid = new QGridLayout(page);
    lblTickCaption = Label(page, "lblTickCaption");
    lblTickCaption->setFont(DesignFont(QStringLiteral("Arial"), 15, true));
    grid->addWidget(lblTickCaption, 0, 0, 1, 4, Qt::AlignHCenter);
    grid->addWidget(Label(page, "Label2", QStringLiteral("开仓数量:")), 1, 0);
    cmbQty2 = Named(new TQuantityCombo(page), "cmbQty2");
    // Quantity and side are display only here, because a modification changes nothing but the stop
    // and the limit.
    cmbQty2->setEnabled(false);
    grid->addWidget(cmbQty2, 1, 1);
    grid->addWidget(Label(page, "Label3", QStringLiteral("类型:")), 1, 2);
    cmbBS2 = Named(new QComboBox(page), "cmbBS2");
    cmbBS2->setEnabled(false);
    grid->addWidget(cmbBS2, 1, 3);
    grid->addWidget(Label(page, "Label4", QStringLiteral("订单号:")), 2, 0);
    sEdit3 = ReadOnlyEdit(page, "sEdit3");
    grid->addWidget(sEdit3, 2, 1);
    grid->addWidget(Label(page, "Label6", QStringLiteral("开仓价格:")), 2, 2);
    sEdit4 = ReadOnlyEdit(page, "sEdit4");
    grid->addWidget(sEdit4, 2, 3);

    chbStop = Named(new QCheckBox(QStringLiteral("止损"), page), "chbStop");
    edtStop = Named(new TPriceField(page), "edtStop");
    // The price field opens only with its check box: StopChecked does it on a click, LoadBill when
    // the position already has a stop. The limit field follows the same rule.
    edtStop->setEnabled(false);
    edtStopHint = Label(page, "edtStopHint");
    grid->addWidget(chbStop, 3, 0);
    grid->addWidget(edtStop, 3, 1);
    grid->addWidget(edtStopHint, 3, 2, 1, 2);
    chbLimit = Named(new QCheckBox(QStringLiteral("止盈"), page), "chbLimit");
    edtLimit = Named(new TPriceField(page), "edtLimit");
    edtLimit->setEnabled(false);
    edtLimitHint = Label(page, "edtLimitHint");
    grid->addWidget(chbLimit, 4, 0);
    grid->addWidget(edtLimit, 4, 1);
    grid->addWidget(edtLimitHint, 4, 2, 1, 2);

    grid->addWidget(Label(page, "Label7", QStringLiteral("账户:")), 5, 0);
    Label23 = Label(page, "Label23");
    grid->addWidget(Label23, 5, 1);
    AdvGlowButton4 = Button(page, "AdvGlowButton4", QStringLiteral("提交"));
    AdvGlowButton6 = Button(page, "AdvGlowButton6", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AdvGlowButton4);
    buttons->addWidget(AdvGlowButton6);
    grid->addLayout(buttons, 6, 0, 1, 4);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget *TfrmOrderSellDlgEx::BuildClosePage()
{
    auto *page = Named(new QWidget, "tbsCT");
    auto *grid = new QGridLayout(page);
    Label8 = Label(page, "Label8", QStringLiteral("平仓数量："));
    grid->addWidget(Label8, 0, 0);
    // Unlike cmbQty2 on the modify page this combo stays enabled, and CloseAtMarket takes the
    // quantity to close from it.
    cmbQty = Named(new TQuantityCombo(page), "cmbQty");
    grid->addWidget(cmbQty, 0, 1);
    grid->addWidget(Label(page, "Label9", QStringLiteral("合约数：")), 0, 2);
    edtAmount = ReadOnlyEdit(page, "edtAmount");
    grid->addWidget(edtAmount, 0, 3);
    grid->addWidget(Label(page, "Label12", QStringLiteral("浮动盈亏:")), 1, 0);
    sEdit1 = ReadOnlyEdit(page, "sEdit1");
    grid->addWidget(sEdit1, 1, 1);
    grid->addWidget(Label(page, "Label13", QStringLiteral("订单号:")), 1, 2);
    sEdit2 = ReadOnlyEdit(page, "sEdit2");
    grid->addWidget(sEdit2, 1, 3);
    grid->addWidget(Label(page, "Label14", QStringLiteral("类型:")), 2, 0);
    cmbBS = Named(new QComboBox(page), "cmbBS");
    cmbBS->setEnabled(false);
    grid->addWidget(cmbBS, 2, 1);
    grid->addWidget(Label(page, "Label16", QStringLiteral("开仓价格:")), 2, 2);
    sEdit5 = ReadOnlyEdit(page, "sEdit5");
    grid->addWidget(sEdit5, 2, 3);
    grid->addWidget(Label(page, "Label17", QStringLiteral("账户:")), 3, 0);
    Label5 = Label(page, "Label5");
    grid->addWidget(Label5, 3, 1);

    // The whole price panel acts as the send button: a click on it runs CloseAtMarket.
    sPanel3 = Named(new TClickPanel(page), "sPanel3");
    auto *v = new QVBoxLayout(sPanel3);
    v->setContentsMargins(0, 0, 0, 6);
    AdvPanel2 = MakeTitlePanel(sPanel3, "AdvPanel2", QStringLiteral("平仓价"));
    v->addWidget(AdvPanel2);
    auto *row = new QHBoxLayout;
    row->addStretch();
    Label10 = Label(sPanel3, "Label10");
    Label10->setFont(DesignFont(QStringLiteral("Arial"), 18, true));
    Label10->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    Label15 = Label(sPanel3, "Label15");
    Label15->setFont(DesignFont(QStringLiteral("Arial"), 30, true));
    Label15->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The two halves of the price sit side by side between stretches, the first aligned right and
    // the second left, so that they read as one number in two font sizes.
    row->addWidget(Label10);
    row->addWidget(Label15);
    row->addStretch();
    v->addLayout(row);
    sPanel3->setMinimumSize(200, 90);
    grid->addWidget(sPanel3, 4, 0, 1, 4, Qt::AlignHCenter);
    grid->setRowStretch(5, 1);
    return page;
}

void TfrmOrderSellDlgEx::FormCreate()
{
    TfrmBaseDlgEx::FormCreate();
    EnableTicks();
    // The order matters: index 0 is sell and 1 is buy, as LoadBill selects them and as itype is
    // coded in CloseAtMarket. The items must be there before LoadBill runs, since setCurrentIndex
    // cannot select a row in an empty combo.
    const QStringList sides{GetResText("Sell", QStringLiteral("卖出")), GetResText("Buy", QStringLiteral("买入"))};
    for (QComboBox *combo : {cmbBS, cmbBS2}) {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(sides);
    }
    m_closeOrder = TCustBillItem();
}

double TfrmOrderSellDlgEx::LotScale() const
{
    // Zero stands for no customer; callers pass it on without a check of their own.
    return Customer() ? Customer()->GetLotScale() : 0;
}

// Copies the position into m_bill, and returns false with m_bill untouched when there is no
// session, no list or no such position.
bool TfrmOrderSellDlgEx::TakeBill(const QByteArray &BillId)
{
    TCustBills *bills = Session() ? Session()->Bills : nullptr;
    if (!bills)
        return false;
    QMutexLocker lock(&bills->Mutex());
    TCustBillItem *found = nullptr;
    if (!bills->Find(BillId, found) || !found)
        return false;
    // The copy is made while the lock is held, because found points into the shared list and may
    // not be used once the lock is released.
    m_bill = *found;
    return true;
}

bool TfrmOrderSellDlgEx::PrepareClose(const QByteArray &BillId)
{
    setWindowTitle(FormatResText("OrderCaption", QStringLiteral("Order # %s"), {BillId}));
    if (!TakeBill(BillId))
        return false;
    // Registration follows the lookup, so a dialog that will never open does not take the result
    // slot from another one. The destructor gives the slot back.
    if (Session())
        Session()->SetTradeDlg(this);
    LoadBill();
    ShowPage(PageClose);
    return true;
}

bool TfrmOrderSellDlgEx::PrepareModify(const QByteArray &BillId)
{
    setWindowTitle(FormatResText("OrderCaption", QStringLiteral("Order # %s"), {BillId}));
    if (!TakeBill(BillId))
        return false;
    LoadBill();
    ShowPage(PageModify);
    return true;
}

void TfrmOrderSellDlgEx::SetProduct(const QByteArray &Symbol)
{
    // On failure the labels, precisions and hints stay as they were.
    if (!m_product.Refresh(Products(), Symbol))
        return;
    const TProductItem &p = m_product.Item();
    const int d = m_product.D();
    SetElidedText(Label1, FromGbk(p.sName), ProductLabelWidth);
    edtStop->SetPrecision(d, 1.0);
    edtLimit->SetPrecision(d, 1.0);
    const QString prefix = GetResText("FromMarketPrice", QStringLiteral("距离当前价格 "));
    // The hint shows the distance as a price difference: with StopPips 30 and a dUnit of 0.0001 it
    // is 0.003. StopChecked uses the same distance for its proposed price.
    edtStopHint->setText(prefix + FormatPrice(d, true, p.StopPips * p.dUnit));
    edtLimitHint->setText(prefix + FormatPrice(d, true, p.LimitPips * p.dUnit));
}

// Fills both pages from m_bill, so moving from one page to the other needs no reload. SetProduct
// has to come first, since the number of decimals used below comes from the product.
void TfrmOrderSellDlgEx::LoadBill()
{
    SetProduct(m_bill.Symbol);
    const int d = m_product.D();
    const QString custId = FromGbk(m_bill.CustId);
    SetElidedText(Label5, custId, AccountLabelWidth);
    SetElidedText(Label23, custId, AccountLabelWidth);
    sEdit2->setText(FromGbk(m_bill.BillId));
    sEdit3->setText(FromGbk(m_bill.BillId));
    sEdit1->setText(FormatPrice(2, m_bill.MTMpl));
    for (QComboBox *combo : {cmbBS, cmbBS2}) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(m_bill.IsBuy() ? 1 : 0);
    }

    // Only what is still open can be closed; nothing at all when nothing is.
    const int open = m_bill.Qty - m_bill.CloseQty;
    const QByteArray qtyList = Session() && Session()->Company ? Session()->Company->QtyList : QByteArray();
    // With Qty 10 and CloseQty 4, open is 6, and the list is built for 6 units. Both combos get
    // the same entries and start on the full open quantity.
    const QList<TQuantityEntry> entries =
        open > 0 ? BuildQuantityList(qtyList, LotScale(), open) : QList<TQuantityEntry>();
    cmbQty->SetEntries(entries);
    cmbQty2->SetEntries(entries);
    cmbQty->SelectUnits(open);
    cmbQty2->SelectUnits(open);

    // Set after the combos, whose index changes can run QuantityChange and write this field too.
    // The position's own remaining amount thus has the last word on loading.
    edtAmount->setText(QString::number(m_bill.Amount - m_bill.CloseAmount));
    sEdit4->setText(FormatPrice(d, m_bill.OpenPrice));
    sEdit5->setText(FormatPrice(d, m_bill.OpenPrice));
    {
        // A price of 0 means that no stop or limit is set. The blockers keep StopChecked and
        // LimitChecked from running while the values are loaded, which is why the fields are
        // enabled by hand below.
        const QSignalBlocker stop(chbStop), limit(chbLimit);
        edtStop->setValue(m_bill.Stop);
        edtLimit->setValue(m_bill.Limit);
        chbStop->setChecked(m_bill.Stop != 0);
        chbLimit->setChecked(m_bill.Limit != 0);
        edtStop->setEnabled(chbStop->isChecked());
        edtLimit->setEnabled(chbLimit->isChecked());
    }
    ShowQuote();
}

// Shows the closing price on both pages, as one text on the modify page and in two parts on the
// close page. Without a valid product the price shown is 0.
void TfrmOrderSellDlgEx::ShowQuote()
{
    const int d = m_product.D();
    // The price at which the position closes now.
    const double x = m_product.Valid() ? GetQuote(m_product.Item(), m_bill.IsBuy()) : 0;
    lblTickCaption->setText(FormatAmount(d, x));
    const TPriceParts parts = SplitPrice(d, x);
    Label10->setText(parts.Large);
    Label15->setText(parts.Small);
    // The colour follows the side of the position, not the side of the order that closes it.
    if (m_bill.IsBuy())
        SetPanelGradient(AdvPanel2, BuyGradientFrom(), BuyGradientTo());
    else
        SetPanelGradient(AdvPanel2, SellGradientFrom(), SellGradientTo());
}

void TfrmOrderSellDlgEx::HandleTick(TTickUpdateObserver *, const TTickRec &)
{
    // Positions and products have taken this tick already: read both again by key. A position
    // or product that has gone keeps its last values.
    m_product.Refresh(Products(), m_bill.Symbol);
    if (TCustBills *bills = Session() ? Session()->Bills : nullptr) {
        QMutexLocker lock(&bills->Mutex());
        TCustBillItem *current = nullptr;
        // Only the floating result is taken over. Stop, Limit and the quantities in m_bill stay as
        // loaded, so Modify keeps comparing with the prices the dialog started from.
        if (bills->Find(m_bill.BillId, current) && current)
            m_bill.MTMpl = current->MTMpl;
    }
    ShowQuote();
    sEdit1->setText(FormatPrice(2, m_bill.MTMpl));
}

void TfrmOrderSellDlgEx::QuantityChange()
{
    // Converts the chosen lots to contract units: 0.5 lots of a product with a DAmount of 100000
    // gives 50000. Only cmbQty is read, although the other combos are connected to this slot too.
    const qint64 amount = m_product.Valid() ? WholeAmount(cmbQty->Lots(LotScale()) * m_product->DAmount) : 0;
    edtAmount->setText(QString::number(amount));
}

void TfrmOrderSellDlgEx::StopChecked(bool Checked)
{
    edtStop->setEnabled(Checked);
    // A price already in the field is kept, so unticking and ticking the box again does not lose
    // what the user typed. Only a field at 0 gets a proposal.
    if (!Checked || edtStop->value() != 0 || !m_product.Valid())
        return;
    m_product.Refresh(Products(), m_bill.Symbol);
    const double s = m_product->StopPips * m_product.Unit();
    // A stop lies on the losing side of the closing price. With StopPips 30 and a unit of 0.0001,
    // a buy at Bid 1.1000 is offered 1.0970 and a sell at Ask 1.1002 is offered 1.1032.
    edtStop->setValue(RoundPrice(m_bill.IsBuy() ? m_product->Bid - s : m_product->Ask + s, m_product.D()));
}

void TfrmOrderSellDlgEx::LimitChecked(bool Checked)
{
    edtLimit->setEnabled(Checked);
    if (!Checked || edtLimit->value() != 0 || !m_product.Valid())
        return;
    m_product.Refresh(Products(), m_bill.Symbol);
    const double l = m_product->LimitPips * m_product.Unit();
    // The mirror image of the stop: with LimitPips 30 and a unit of 0.0001, a buy at Bid 1.1000 is
    // offered 1.1030 and a sell at Ask 1.1002 is offered 1.0972.
    edtLimit->setValue(RoundPrice(m_bill.IsBuy() ? m_product->Bid + l : m_product->Ask - l, m_product.D()));
}

void TfrmOrderSellDlgEx::CloseAtMarket()
{
    // One close per click, and only from the close page on screen.
    if (m_wait->Busy() || CurrentPage() != PageClose)
        return;
    const int qty = cmbQty->Units();
    if (qty <= 0)
        return;
    // The amount is tested before it is narrowed to qint32 below. A refusal names the quantity
    // field and sends nothing.
    if (OrderAmount(qty, m_bill.UnitSize) > AmountLimit) {
        OrderWidgets::RefuseField(*this, cmbQty, Label8->text());
        return;
    }
    // Starting from the position carries over its symbol, account and the like. Its own identity
    // is then cleared and kept as RefBillId, which ties the close to the position.
    // HandleTradeResult reads m_closeOrder again for the closed amount.
    m_closeOrder = m_bill;
    m_closeOrder.FId = 0;
    m_closeOrder.BillId.clear();
    m_closeOrder.stype = "CT";
    m_closeOrder.itype = m_bill.IsBuy() ? 0 : 1; // the opposite side
    m_closeOrder.Qty = qty;
    m_closeOrder.CloseQty = 0;
    m_closeOrder.Amount = qint32(OrderAmount(qty, m_bill.UnitSize));
    m_closeOrder.CloseAmount = 0;
    m_closeOrder.RefBillId = m_bill.BillId;

    // The dialog that sends the close waits for its result, also when it was opened on the
    // modify page (which does not register it) and the user went on to the close page.
    const TCustBillItem order = m_closeOrder;
    // The lambda owns a copy of the order, so the request does not depend on members that may
    // change while it is under way.
    m_wait->SendOrder([order](TClientTrading &Session, QByteArray &Err) { return Session.CloseOrder(order, Err); });
}

// Checks the prices against the product's rules and turns the offending field red. Modify calls it
// after CommitFields, so that value() reflects the typed text.
bool TfrmOrderSellDlgEx::Validate()
{
    // Both colours are reset first, so a field marked by an earlier attempt does not stay red once
    // it is corrected.
    edtStop->SetTextColor(clWindowText);
    edtLimit->SetTextColor(clWindowText);
    // Without its product a position's new prices cannot be checked, and are not sent.
    if (!m_product.Valid())
        return false;
    // An unticked box counts as 0, whatever its disabled field still holds.
    const double stop = chbStop->isChecked() ? edtStop->value() : 0;
    const double limit = chbLimit->isChecked() ? edtLimit->value() : 0;
    // The side flag passed is true for a sell position. The current prices go along in rounded
    // form, so that they can be compared with the field values.
    switch (
        CheckPositionChange(m_product.Item(), !m_bill.IsBuy(), stop, limit, Shown(m_bill.Stop), Shown(m_bill.Limit))) {
    case TOrderField::Stop: edtStop->SetTextColor(clRed); return false;
    case TOrderField::Limit: edtLimit->SetTextColor(clRed); return false;
    default: return true;
    }
}

// Rounds a stored price to what its field can display: at 5 decimals 1.100004 becomes 1.10000.
// Without this, a position with finer prices would look changed although the user touched nothing,
// and Modify would send a request.
double TfrmOrderSellDlgEx::Shown(double Price) const
{
    // The fields hold D decimals: the position's prices are compared as they show there.
    return m_product.Valid() ? RoundPrice(Price, m_product.D()) : Price;
}

bool TfrmOrderSellDlgEx::CommitFields()
{
    // Unticked boxes are skipped, so unusable text in a disabled field does not block the order.
    // The stop comes first; if both texts are bad, only the stop is reported on this attempt.
    for (const auto &[box, field] : {std::pair{chbStop, edtStop}, std::pair{chbLimit, edtLimit}}) {
        if (box->isChecked() && !field->Commit()) {
            OrderWidgets::RefuseField(*this, field, box->text());
            return false;
        }
    }
    return true;
}

void TfrmOrderSellDlgEx::Modify()
{
    if (m_wait->Busy() || CurrentPage() != PageModify)
        return;
    // What the fields show is what is compared, checked and sent, typed text included.
    if (!CommitFields())
        return;
    const double stop = chbStop->isChecked() ? edtStop->value() : 0;
    const double limit = chbLimit->isChecked() ? edtLimit->value() : 0;
    // Nothing has changed, so no request is sent and the dialog closes as rejected. Two unticked
    // boxes on a position without stop and limit also end here, as 0 equals 0.
    if (stop == Shown(m_bill.Stop) && limit == Shown(m_bill.Limit)) {
        done(QDialog::Rejected);
        return;
    }
    if (!Validate())
        return;

    // The new prices go into a copy. If the request fails, m_bill still holds the old ones, and
    // the next attempt is again compared with them.
    TCustBillItem changed = m_bill;
    changed.Stop = stop;
    changed.Limit = limit;
    QString err;
    // The request waits while events run: a second click, Escape or the close button must not
    // act meanwhile.
    const TOrderWait::TOutcome outcome = m_wait->RunRequest(
        [changed](TClientTrading &Session, QByteArray &Err) { return Session.ModifyOrder(changed, Err); }, err);
    // The request's own outcome decides; no pushed result is awaited. A failure shows its text and
    // leaves the dialog open with the entered prices, and other outcomes need nothing here.
    if (outcome == TOrderWait::TOutcome::Done)
        done(QDialog::Accepted);
    else if (outcome == TOrderWait::TOutcome::Failed)
        ShowInfoBox(Resources(), this, err);
}

void TfrmOrderSellDlgEx::HandleTradeResult(const TTradeResultRec &Result)
{
    // TakeResult decides whether the result is meant for this dialog; if not, the page on screen
    // stays as it is.
    if (!m_wait->TakeResult(Result))
        return;
    if (!Result.Done()) {
        m_wait->ShowRefused(Result);
        return;
    }
    // Everything from the copies: the position may have left the list by now.
    QByteArray name = m_bill.Symbol;
    // Without a product list the symbol stands in for the name and both lot figures stay 0; the
    // success page is shown all the same.
    double lots = 0, closedLots = 0;
    if (Products()) {
        Products()->GetProductName(m_bill.Symbol, name);
        lots = Products()->GetLots(m_bill.Symbol, m_bill.Amount);
        closedLots = Products()->GetLots(m_bill.Symbol, m_closeOrder.Amount);
    }
    const QString side =
        m_bill.IsBuy() ? GetResText("Buy", QStringLiteral("买入")) : GetResText("Sell", QStringLiteral("卖出"));
    // The arguments fill the eight places from left to right, so a text stored under CloseDone has
    // to keep this order. The first lot figure is the size of the whole position and the second
    // the part just closed; they differ after a partial close.
    Label11->setText(FormatResText("CloseDone", QStringLiteral("%s #%s \n%s %s %s 于价位: %s 成功\n平仓 %s 于价位 %s"),
                                   {GetResText("MarketBill", QStringLiteral("市价订单")), FromGbk(Result.BillId), side,
                                    FormatAmount(2, true, lots), FromGbk(name), ShortestDecimal(m_bill.OpenPrice),
                                    FormatAmount(2, true, closedLots), ShortestDecimal(Result.Price)}));
    ShowPage(PageOK);
}

void TfrmOrderSellDlgEx::ShowPage(int Page, const QString &Text)
{
    // A null text keeps what Label26 already says, while an empty but non-null one clears it. Text
    // given with any other page is ignored.
    if (Page == PageFailed && !Text.isNull())
        Label26->setText(Text);
    m_pages->Show(Page);
}

int TfrmOrderSellDlgEx::CurrentPage() const
{
    return m_pages->Current();
}

// Escape arrives here. It is ignored while a request is running or the waiting page is up, so the
// dialog does not vanish before the outcome is known.
void TfrmOrderSellDlgEx::reject()
{
    if (m_wait->RefusesClose() || m_pages->IsWaiting())
        return;
    TfrmBaseDlgEx::reject();
}

void TfrmOrderSellDlgEx::closeEvent(QCloseEvent *event)
{
    // The frame's close button needs the same test as reject; ignoring the event keeps the window
    // open.
    if (m_wait->RefusesClose() || m_pages->IsWaiting()) {
        event->ignore();
        return;
    }
    TfrmBaseDlgEx::closeEvent(event);
}
