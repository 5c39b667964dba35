/*
 * Runs the dialog for a new order, with a market page, a pending page and pages for waiting,
 * success and failure. The static open functions create it, Prepare registers it with the session
 * and loads the product, and exec() runs the rest. The handlers propose quantities and prices from
 * m_product, a snapshot renewed from Products(). A click reaches Submit, which commits the typed
 * fields, lets BuildOrder fill m_order, checks it with Validate and gives a copy to m_wait.
 * HandleTradeResult words the success page from m_order, so that record must stay unchanged until
 * the answer is shown.
 */
#include "terminal/windows/orders/frmordernewdlgex.h"

#include "public/gbktext.h"
#include "public/gui/messagebox.h"
#include "public/log.h"
#include "public/numeric.h"
#include "public/tickrec.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/elidedtext.h"
#include "terminal/windows/orders/orderpageflow.h"
#include "terminal/windows/orders/orderpanels.h"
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
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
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

// The price panel of one side: title, price in two sizes, and the extreme of the tick below.
TClickPanel *PricePanel(QWidget *parent, const char *name, QLabel *&title, const char *titleName, QLabel *&large,
                        const char *largeName, QLabel *&small, const char *smallName, QLabel *&extreme,
                        const char *extremeName)
{
    // The labels go back through the reference parameters because ShowPrices rewrites them with
    // each matching tick.
    auto *panel = Named(new TClickPanel(parent), name);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 4);
    // The title starts empty; FormCreate writes the side's name from the resources.
    title = MakeTitlePanel(panel, titleName, QString());
    v->addWidget(title);
    auto *row = new QHBoxLayout;
    row->addStretch();
    large = Label(panel, largeName);
    large->setFont(DesignFont(QStringLiteral("Arial"), 18, true));
    // The large part is aligned right and the small part left, so the two meet and read as one
    // number, which the stretches on both sides keep in the middle.
    large->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    small = Label(panel, smallName);
    small->setFont(DesignFont(QStringLiteral("Arial"), 30, true));
    small->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    row->addWidget(large);
    row->addWidget(small);
    row->addStretch();
    v->addLayout(row);
    extreme = Label(panel, extremeName);
    extreme->setAlignment(Qt::AlignCenter);
    v->addWidget(extreme);
    panel->setMinimumSize(150, 100);
    return panel;
}

} // namespace

// True when the user left through the button of the success page, which ends the dialog with
// Accepted. The pointer is tested again after the modal loop: a dialog that is gone by then counts
// as not accepted.
bool TfrmOrderNewDlgEx::OpenMarket(QWidget *Parent, const QByteArray &Symbol)
{
    auto dlg = TfrmBaseDlgEx::Create<TfrmOrderNewDlgEx>(Parent);
    dlg->Prepare(PageMarket, Symbol);
    const int result = dlg->exec();
    return dlg && result == QDialog::Accepted;
}

// Works like OpenMarket but starts on the pending page. The user can still change the tab, and the
// page on screen at the click decides which kind of order is sent.
bool TfrmOrderNewDlgEx::OpenPending(QWidget *Parent, const QByteArray &Symbol)
{
    auto dlg = TfrmBaseDlgEx::Create<TfrmOrderNewDlgEx>(Parent);
    dlg->Prepare(PagePending, Symbol);
    const int result = dlg->exec();
    return dlg && result == QDialog::Accepted;
}

TfrmOrderNewDlgEx::TfrmOrderNewDlgEx(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmOrderNewDlgEx"));
    setWindowTitle(QStringLiteral("订单"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));

    auto *root = new QVBoxLayout(this);
    Label1 = Label(this, "Label1");
    Label1->setFont(DesignFont(QStringLiteral("宋体"), 16, true));
    Label1->setMinimumHeight(28);
    root->addWidget(Label1);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    tbsMO = BuildMarketPage();
    tbsPend = BuildPendingPage();
    tbsWaiting = OrderWidgets::WaitingPage("tbsWaiting", AdvGlowButton1, "AdvGlowButton1");
    tbsOK = OrderWidgets::ResultPage("tbsOK", Label26, "Label26", AdvGlowButton2, "AdvGlowButton2");
    tbsFailed = OrderWidgets::ResultPage("tbsFailed", Label27, "Label27", AdvGlowButton3, "AdvGlowButton3");
    PageControl1->addTab(tbsMO, QStringLiteral("市价开仓"));
    PageControl1->addTab(tbsPend, QStringLiteral("委托开仓"));
    PageControl1->addTab(tbsWaiting, QStringLiteral("等待"));
    PageControl1->addTab(tbsOK, QStringLiteral("确定"));
    PageControl1->addTab(tbsFailed, QStringLiteral("失败"));
    root->addWidget(PageControl1);
    // This list is not in the order of the tabs: the failed page comes before the OK page here and
    // after it above.
    m_pages =
        std::make_unique<TOrderPageFlow>(PageControl1, QList<QWidget *>{tbsMO, tbsPend, tbsWaiting, tbsFailed, tbsOK});
    m_pages->SetDefaultButton(PageOK, AdvGlowButton2);
    m_pages->SetDefaultButton(PageFailed, AdvGlowButton3);
    // Built after m_pages, whose raw pointer it keeps using, and after the result pages, which
    // create Label27. The send controls are the three widgets whose clicks lead to Submit.
    m_wait = std::make_unique<TOrderWait>(*this, m_pages.get(), Label27);
    m_wait->SetSendControls({sPanel3, sPanel4, AdvGlowButton4});

    // Connected only after both pages are built, so the index change caused by filling cmbPendType
    // does not run EntryTypeChange during construction.
    connect(cmbQty, &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::MarketQtyChange);
    connect(cmbQty2, &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::PendingQtyChange);
    connect(chbStop, &QCheckBox::toggled, edtStop, &QWidget::setEnabled);
    connect(chbLimit, &QCheckBox::toggled, edtLimit, &QWidget::setEnabled);
    connect(chbStop2, &QCheckBox::toggled, edtStop2, &QWidget::setEnabled);
    connect(chbLimit2, &QCheckBox::toggled, edtLimit2, &QWidget::setEnabled);
    connect(sPanel3, &TClickPanel::clicked, this, [this] { Submit(0); });
    connect(sPanel4, &TClickPanel::clicked, this, [this] { Submit(1); });
    connect(rbSell, &QRadioButton::clicked, this, [this] { SideChoice(true); });
    connect(rbBuy, &QRadioButton::clicked, this, [this] { SideChoice(false); });
    connect(cmbPendType, &QComboBox::currentIndexChanged, this, &TfrmOrderNewDlgEx::EntryTypeChange);
    connect(AdvGlowButton4, &QPushButton::clicked, this, [this] { Submit(rbSell->isChecked() ? 0 : 1); });
    connect(AdvGlowButton6, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(AdvGlowButton1, &QPushButton::clicked, m_wait.get(), &TOrderWait::AskCancel);
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Back to the page of the order that failed.
    connect(AdvGlowButton3, &QPushButton::clicked, this,
            [this] { ShowPage(m_order.State == 2 ? PagePending : PageMarket); });

    resize(430, 380);
}

// Undoes the registration made by Prepare, so that the session does not keep a pointer to a
// destroyed dialog.
TfrmOrderNewDlgEx::~TfrmOrderNewDlgEx()
{
    // Another order dialog may have become the waiting dialog since this one opened.
    if (TClientTrading *session = Session()) {
        if (session->TradeDlg() == static_cast<TTradeResultReceiver *>(this))
            session->SetTradeDlg(nullptr);
    }
}

QWidget *TfrmOrderNewDlgEx::BuildMarketPage()
{
    // Created without a parent: addTab in the constructor places it in PageControl1, which owns it
    // from then on.
    auto *page = Named(new QWidget, "tbsMO");
    auto *grid = new QGridLayout(page);
    Label2 = Label(page, "Label2", QStringLiteral("数量(手):"));
    grid->addWidget(Label2, 0, 0);
    cmbQty = Named(new TQuantityCombo(page), "cmbQty");
    grid->addWidget(cmbQty, 0, 1);
    grid->addWidget(Label(page, "Label3", QStringLiteral("合约数:")), 0, 2);
    edtAmount = ReadOnlyEdit(page, "edtAmount");
    grid->addWidget(edtAmount, 0, 3);

    chbStop = Named(new QCheckBox(QStringLiteral("止损"), page), "chbStop");
    edtStop = Named(new TPriceField(page), "edtStop");
    edtStopHint = Label(page, "edtStopHint");
    grid->addWidget(chbStop, 1, 0);
    grid->addWidget(edtStop, 1, 1);
    grid->addWidget(edtStopHint, 1, 2, 1, 2);
    chbLimit = Named(new QCheckBox(QStringLiteral("止盈"), page), "chbLimit");
    edtLimit = Named(new TPriceField(page), "edtLimit");
    edtLimitHint = Label(page, "edtLimitHint");
    grid->addWidget(chbLimit, 2, 0);
    grid->addWidget(edtLimit, 2, 1);
    grid->addWidget(edtLimitHint, 2, 2, 1, 2);
    // Matches the unchecked boxes. From here on the toggled connections of the constructor keep
    // field and box in step.
    edtStop->setEnabled(false);
    edtLimit->setEnabled(false);

    grid->addWidget(Label(page, "Label4", QStringLiteral("要求已付预付款:")), 3, 0);
    sEdit1 = ReadOnlyEdit(page, "sEdit1");
    grid->addWidget(sEdit1, 3, 1, 1, 3);
    grid->addWidget(Label(page, "Label6", QStringLiteral("账户:")), 4, 0);
    Label5 = Label(page, "Label5");
    grid->addWidget(Label5, 4, 1, 1, 3);

    auto *panels = new QHBoxLayout;
    // sPanel3 is the sell side and sPanel4 the buy side: their clicks submit side 0 and side 1,
    // and the gradients and titles follow the same assignment.
    sPanel3 =
        PricePanel(page, "sPanel3", AdvPanel2, "AdvPanel2", Label10, "Label10", Label15, "Label15", Label17, "Label17");
    sPanel4 =
        PricePanel(page, "sPanel4", AdvPanel3, "AdvPanel3", Label18, "Label18", Label19, "Label19", Label21, "Label21");
    SetPanelGradient(AdvPanel2, SellGradientFrom(), SellGradientTo());
    SetPanelGradient(AdvPanel3, BuyGradientFrom(), BuyGradientTo());
    panels->addWidget(sPanel3);
    panels->addWidget(sPanel4);
    grid->addLayout(panels, 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget *TfrmOrderNewDlgEx::BuildPendingPage()
{
    auto *page = Named(new QWidget, "tbsPend");
    auto *grid = new QGridLayout(page);
    lblTickCaption = Label(page, "lblTickCaption");
    lblTickCaption->setFont(DesignFont(QStringLiteral("Arial"), 15, true));
    grid->addWidget(lblTickCaption, 0, 0, 1, 4, Qt::AlignHCenter);

    rbSell = Named(new QRadioButton(page), "rbSell");
    rbBuy = Named(new QRadioButton(page), "rbBuy");
    auto *sides = new QHBoxLayout;
    sides->addWidget(rbSell);
    sides->addWidget(rbBuy);
    grid->addWidget(Label(page, "Label7", QStringLiteral("方向:")), 1, 0);
    grid->addLayout(sides, 1, 1);
    grid->addWidget(Label(page, "Label8", QStringLiteral("类型:")), 1, 2);
    cmbPendType = Named(new QComboBox(page), "cmbPendType");
    // The position carries the meaning, not the text: EntryTypeChange takes index 0 as limit and
    // index 1 as stop. FormCreate may replace both texts but must keep their order.
    cmbPendType->addItems({QStringLiteral("止盈"), QStringLiteral("止损")});
    grid->addWidget(cmbPendType, 1, 3);

    Label9 = Label(page, "Label9", QStringLiteral("委托价:"));
    grid->addWidget(Label9, 2, 0);
    edtStopLimit = Named(new TPriceField(page), "edtStopLimit");
    grid->addWidget(edtStopLimit, 2, 1);
    edtStopLimitHint = Label(page, "edtStopLimitHint");
    grid->addWidget(edtStopLimitHint, 2, 2, 1, 2);

    Label11 = Label(page, "Label11", QStringLiteral("数量(手):"));
    grid->addWidget(Label11, 3, 0);
    cmbQty2 = Named(new TQuantityCombo(page), "cmbQty2");
    grid->addWidget(cmbQty2, 3, 1);
    grid->addWidget(Label(page, "Label12", QStringLiteral("合约数:")), 3, 2);
    edtAmount2 = ReadOnlyEdit(page, "edtAmount2");
    grid->addWidget(edtAmount2, 3, 3);

    chbStop2 = Named(new QCheckBox(QStringLiteral("止损"), page), "chbStop2");
    edtStop2 = Named(new TPriceField(page), "edtStop2");
    edtStopHint2 = Label(page, "edtStopHint2");
    grid->addWidget(chbStop2, 4, 0);
    grid->addWidget(edtStop2, 4, 1);
    grid->addWidget(edtStopHint2, 4, 2, 1, 2);
    chbLimit2 = Named(new QCheckBox(QStringLiteral("止盈"), page), "chbLimit2");
    edtLimit2 = Named(new TPriceField(page), "edtLimit2");
    edtLimitHint2 = Label(page, "edtLimitHint2");
    grid->addWidget(chbLimit2, 5, 0);
    grid->addWidget(edtLimit2, 5, 1);
    grid->addWidget(edtLimitHint2, 5, 2, 1, 2);
    edtStop2->setEnabled(false);
    edtLimit2->setEnabled(false);

    grid->addWidget(Label(page, "Label13", QStringLiteral("账户:")), 6, 0);
    Label23 = Label(page, "Label23");
    grid->addWidget(Label23, 6, 1);
    AdvGlowButton4 = Button(page, "AdvGlowButton4", QStringLiteral("提交"));
    AdvGlowButton6 = Button(page, "AdvGlowButton6", QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AdvGlowButton4);
    buttons->addWidget(AdvGlowButton6);
    grid->addLayout(buttons, 7, 0, 1, 4);
    grid->setRowStretch(8, 1);
    return page;
}

// Fills in what depends on the resources, the customer and the company but not on a product.
// Prices, distances and amounts follow in SetProduct.
void TfrmOrderNewDlgEx::FormCreate()
{
    TfrmBaseDlgEx::FormCreate();
    const QString sell = GetResText("Sell", QStringLiteral("卖出"));
    const QString buy = GetResText("Buy", QStringLiteral("买入"));
    AdvPanel2->setText(sell);
    rbSell->setText(sell);
    AdvPanel3->setText(buy);
    rbBuy->setText(buy);
    cmbPendType->setItemText(0, GetResText("PendTypeLimit", cmbPendType->itemText(0)));
    cmbPendType->setItemText(1, GetResText("PendTypeStop", cmbPendType->itemText(1)));

    const QString custId = Customer() ? FromGbk(Customer()->CustId) : QString();
    SetElidedText(Label5, custId, AccountLabelWidth);
    SetElidedText(Label23, custId, AccountLabelWidth);
    EnableTicks();
    m_order = TCustBillItem();

    // A session without company data gives an empty list text. Pieces that cannot be read are left
    // out and logged rather than stopping the dialog.
    const QByteArray qtyList = Session() && Session()->Company ? Session()->Company->QtyList : QByteArray();
    QStringList bad;
    const QList<TQuantityEntry> entries = BuildQuantityList(qtyList, LotScale(), 0, &bad);
    if (!bad.isEmpty())
        LogFmt("%s: quantity list pieces that are no quantity skipped: %s", objectName(), bad.join(QLatin1Char(';')));
    // The entries go in before SelectUnits, which needs them to find the customer's default
    // quantity. Both pages offer the same list.
    cmbQty->SetEntries(entries);
    cmbQty2->SetEntries(entries);
    const int defaultUnits = Customer() ? Customer()->DefaultQty : 0;
    cmbQty->SelectUnits(defaultUnits);
    cmbQty2->SelectUnits(defaultUnits);

    if (Customer()) {
        m_order.Leverage = Customer()->Leverage;
        m_order.CustId = Customer()->CustId;
    }
}

// Without a customer the scale is 0. BuildOrder then gets a UnitSize of 0, and Submit sends
// nothing.
double TfrmOrderNewDlgEx::LotScale() const
{
    return Customer() ? Customer()->GetLotScale() : 0;
}

// Has to run before exec(): from here on the session knows this dialog as its trade dialog, and
// the product and the first page are set. An EntryPage other than PagePending opens the market
// page.
void TfrmOrderNewDlgEx::Prepare(int EntryPage, const QByteArray &Symbol)
{
    if (Session())
        Session()->SetTradeDlg(this);
    SetProduct(Symbol);
    ShowPage(EntryPage == PagePending ? PagePending : PageMarket);
}

// Clears the snapshot first, so nothing of an earlier product survives a symbol that cannot be
// found. In that case the function ends early and the widgets keep what they showed.
void TfrmOrderNewDlgEx::SetProduct(const QByteArray &Symbol)
{
    m_symbol = Symbol;
    m_product.Clear();
    if (!m_product.Refresh(Products(), Symbol))
        return;
    const TProductItem &p = m_product.Item();
    const int d = m_product.D();
    const double u = m_product.Unit();
    SetElidedText(Label1, FromGbk(p.sName), ProductLabelWidth);

    // Stop and limit fields hold distances, not prices; BuildOrder adds them to a price or takes
    // them off. With StopPips 30 and a unit of 0.0001 the field gets 0.0030. The precision is set
    // before the value so that the value meets the decimals of this product.
    for (TPriceField *f : {edtStop, edtStop2}) {
        f->SetPrecision(d, 1.0);
        f->setValue(RoundPrice(p.StopPips * u, d));
    }
    for (TPriceField *f : {edtLimit, edtLimit2}) {
        f->SetPrecision(d, 1.0);
        f->setValue(RoundPrice(p.LimitPips * u, d));
    }
    // Unlike the fields above, this one holds a price. It starts above the bid, where a sell limit
    // belongs: Bid 1.1000, HangPips 20 and a unit of 0.0001 give 1.1020.
    edtStopLimit->SetPrecision(d, 1.0);
    edtStopLimit->setValue(RoundPrice(p.Bid + p.HangPips * u, d));

    // Without a contract size no quantity can be turned into an amount: nothing is offered.
    if (p.DAmount <= 0) {
        cmbQty->SetEntries({});
        cmbQty2->SetEntries({});
    }
    // Called directly because a new product changes the contract size without changing the index
    // of the combos, so no signal would renew the amounts.
    MarketQtyChange();
    PendingQtyChange();

    // The day's extremes are not at hand before a tick arrives, so bid and ask fill their places
    // until HandleTick brings High and Low.
    ShowPrices(p.Bid, p.Ask, p.Bid, p.Ask);

    // The wording follows the price each distance counts from: the stop and limit of the market
    // page and the pending entry from the market, the stop and limit of a pending order from its
    // entry price. BuildOrder draws the same line when it chooses its base price.
    const auto hint = [d](const QString &prefix, double distance) { return prefix + FormatPrice(d, true, distance); };
    const QString fromMarket = GetResText("FromMarketPrice", QStringLiteral("距离当前价格 "));
    const QString fromEntry = GetResText("FromEntryPrice", QStringLiteral("距离委托价 "));
    edtStopHint->setText(hint(fromMarket, p.StopPips * p.dUnit));
    edtLimitHint->setText(hint(fromMarket, p.LimitPips * p.dUnit));
    edtStopHint2->setText(hint(fromEntry, p.StopPips * p.dUnit));
    edtLimitHint2->setText(hint(fromEntry, p.LimitPips * p.dUnit));
    edtStopLimitHint->setText(hint(fromMarket, p.HangPips * p.dUnit));
}

// The bid goes to the sell panel and the ask to the buy panel, as a client sells at the bid and
// buys at the ask. High stands below the sell price and Low below the buy price.
void TfrmOrderNewDlgEx::ShowPrices(double Bid, double Ask, double High, double Low)
{
    const int d = m_product.D();
    lblTickCaption->setText(QStringLiteral(" %1 / %2").arg(FormatPrice(d, Bid), FormatPrice(d, Ask)));
    const TPriceParts sell = SplitPrice(d, Bid);
    Label10->setText(sell.Large);
    Label15->setText(sell.Small);
    const TPriceParts buy = SplitPrice(d, Ask);
    Label18->setText(buy.Large);
    Label19->setText(buy.Small);
    Label17->setText(FormatPrice(d, High));
    Label21->setText(FormatPrice(d, Low));
}

// Ticks of other symbols are passed over; letter case does not matter in the comparison. A tick
// only changes the display: the prices of an order come from the snapshot that Submit and
// BuildOrder refresh.
void TfrmOrderNewDlgEx::HandleTick(TTickUpdateObserver *, const TTickRec &Tick)
{
    if (!m_product.Valid() || Tick.SymbolText().compare(m_symbol, Qt::CaseInsensitive) != 0)
        return;
    ShowPrices(Tick.Bid, Tick.Ask, Tick.High, Tick.Low);
}

// Turns the chosen quantity into contracts: 0.5 lots of a product with DAmount 100000 show 50000.
// The product is refreshed first because the margin estimate is made from its current figures.
// Without a product the amount shows 0 and the margin text stays as it was.
void TfrmOrderNewDlgEx::MarketQtyChange()
{
    if (m_product.Valid())
        m_product.Refresh(Products(), m_symbol);
    const qint64 amount = m_product.Valid() ? WholeAmount(cmbQty->Lots(LotScale()) * m_product->DAmount) : 0;
    edtAmount->setText(QString::number(amount));
    if (m_product.Valid())
        sEdit1->setText(MarginText(MarginEstimate(m_product.Item(), amount)));
}

// Needs no refresh, unlike the market page: no margin is shown here, and the amount depends on the
// quantity and the contract size alone.
void TfrmOrderNewDlgEx::PendingQtyChange()
{
    const qint64 amount = m_product.Valid() ? WholeAmount(cmbQty2->Lots(LotScale()) * m_product->DAmount) : 0;
    edtAmount2->setText(QString::number(amount));
}

// Resets the type to limit and moves the entry price to the proper side of the market, at least
// HangPips away. With Bid 1.1000 and a distance of 0.0020 the sell proposal is 1.1020: an entry of
// 1.1010 is raised to it, while 1.1050 stays. For a buy with Ask 1.1002 the proposal is 1.0982,
// and an entry above that is lowered to it.
void TfrmOrderNewDlgEx::SideChoice(bool Sell)
{
    if (!m_product.Valid())
        return;
    m_product.Refresh(Products(), m_symbol);
    const int d = m_product.D();
    const double h = m_product->HangPips * m_product.Unit();
    // Without the blocker, going back to index 0 would run EntryTypeChange, which adjusts the same
    // entry field, in the middle of this method.
    const QSignalBlocker block(cmbPendType);
    cmbPendType->setCurrentIndex(0);
    const double entry = edtStopLimit->value();
    if (Sell) {
        const double proposed = RoundPrice(m_product->Bid + h, d);
        if (entry == 0 || entry < proposed)
            edtStopLimit->setValue(proposed);
    } else {
        const double proposed = RoundPrice(m_product->Ask - h, d);
        if (entry == 0 || entry > proposed)
            edtStopLimit->setValue(proposed);
    }
}

// Keeps an entry price that suits the chosen type and replaces one that lies on the wrong side or
// too near. A buy stop with Ask 1.1002 and a distance of 0.0020 must be at 1.1022 or higher, so an
// entry of 1.0982 left from a buy limit becomes 1.1022.
void TfrmOrderNewDlgEx::EntryTypeChange()
{
    if (!m_product.Valid())
        return;
    m_product.Refresh(Products(), m_symbol);
    const int d = m_product.D();
    const double h = m_product->HangPips * m_product.Unit();
    const bool sell = rbSell->isChecked();
    const bool limit = cmbPendType->currentIndex() == 0;
    const double market = sell ? m_product->Bid : m_product->Ask;
    // A sell limit and a buy stop lie above the market, the other two below it.
    const bool above = sell == limit;
    const double proposed = RoundPrice(above ? market + h : market - h, d);
    const double entry = edtStopLimit->value();
    const bool kept = above ? entry >= proposed : entry <= proposed;
    // The zero needs its own test: for the types below the market, 0 would pass as low enough and
    // an unset entry would be kept.
    if (entry == 0 || !kept)
        edtStopLimit->setValue(proposed);
}

// Fills m_order from the page on screen; Side is 0 for sell and 1 for buy. Submit calls it after
// it has made sure of a valid product, committed fields and an amount within the limit. It reads
// the fields through value(), so text that is typed but not committed may be missed if the order
// of calls changes.
void TfrmOrderNewDlgEx::BuildOrder(int Side)
{
    m_product.Refresh(Products(), m_symbol);
    const TProductItem &p = m_product.Item();
    const int d = m_product.D();
    const bool sell = Side == 0;
    // The page on screen decides: the tab the user clicked last, whoever showed it.
    const bool market = CurrentPage() != PagePending;

    // Starts from an empty record, so no stop, limit or price of the order before can remain in
    // this one.
    m_order = TCustBillItem();
    m_order.Symbol = p.Symbol;
    m_order.CustId = Customer() ? Customer()->CustId : QByteArray();
    m_order.itype = Side;
    m_order.dUnit = p.dUnit;
    // The contracts in one unit of quantity: a lot scale of 0.5 and DAmount 100000 give 50000.
    m_order.UnitSize = WholePart(LotScale() * p.DAmount);
    m_order.Leverage = Customer() ? Customer()->Leverage : 0;
    m_order.Qty = (market ? cmbQty : cmbQty2)->Units();
    // Submit refuses an amount beyond the record's field before it builds the order.
    m_order.Amount = qint32(qBound<qint64>(0, OrderAmount(m_order.Qty, m_order.UnitSize), AmountLimit));

    const QCheckBox *stopBox = market ? chbStop : chbStop2;
    const QCheckBox *limitBox = market ? chbLimit : chbLimit2;
    const TPriceField *stopField = market ? edtStop : edtStop2;
    const TPriceField *limitField = market ? edtLimit : edtLimit2;
    // A market order opens at the quote of its own side and would close at the quote of the other.
    // A pending order opens at the typed entry, and its kind follows from how that entry lies to
    // the current quote, not from cmbPendType, which only helps to propose a price.
    if (market) {
        m_order.stype = "MO";
        m_order.OpenPrice = GetQuote(p, sell);
        m_order.ClosePrice = GetQuote(p, !sell);
    } else {
        m_order.OpenPrice = RoundPrice(edtStopLimit->value(), d);
        m_order.Price = GetQuote(p, sell);
        m_order.stype = PendingKind(sell, m_order.OpenPrice, m_order.Price);
    }
    // Stop and limit as distances from the price that their check measures from: a market
    // order's from the price at which the position would close now (so that the proposed least
    // distance passes whatever the spread), a pending order's from its entry price.
    const double open = market ? m_order.ClosePrice : m_order.OpenPrice;
    // A sell is stopped above the base price and a buy below it; the limit lies on the opposite
    // side. A market buy that would close at 1.1000 with a stop distance of 0.0030 gets the stop
    // 1.0970. An unchecked box gives 0, whatever its field holds.
    m_order.Stop =
        stopBox->isChecked() ? RoundPrice(sell ? open + stopField->value() : open - stopField->value(), d) : 0;
    m_order.Limit =
        limitBox->isChecked() ? RoundPrice(sell ? open - limitField->value() : open + limitField->value(), d) : 0;

    // What a move of one dUnit is worth, converted by Rate: 50000 contracts, a dUnit of 0.0001 and
    // a Rate of 1 give 5.
    m_order.PointValue = m_order.Amount * p.dUnit * p.Rate;
    // An account without leverage (0) is charged no margin here rather than a division by 0.
    m_order.usedMrg = m_order.Leverage != 0 ? double(m_order.Amount) / m_order.Leverage * p.MRate : 0;
    // 1 is a market order and 2 a pending one. Validate chooses its check by this, and the button
    // of the failed page uses it to find the way back.
    m_order.State = market ? 1 : 2;
}

// Leads from the answer of an order check to the widget at fault. None gives a null pointer, which
// Validate takes as passed.
TPriceField *TfrmOrderNewDlgEx::FieldOf(TOrderField Field) const
{
    switch (Field) {
    case TOrderField::Stop: return edtStop;
    case TOrderField::Limit: return edtLimit;
    case TOrderField::Stop2: return edtStop2;
    case TOrderField::Limit2: return edtLimit2;
    case TOrderField::StopLimit: return edtStopLimit;
    case TOrderField::None: break;
    }
    return nullptr;
}

// Checks m_order, so BuildOrder has to come first. All five fields get their normal colour back
// beforehand; otherwise the red mark of an earlier attempt would stay on a field that has since
// been corrected. A failed check shows as the red field.
bool TfrmOrderNewDlgEx::Validate()
{
    for (TPriceField *f : {edtStop, edtLimit, edtStop2, edtLimit2, edtStopLimit})
        f->SetTextColor(clWindowText);
    const TOrderField failed =
        m_order.State == 1 ? CheckMarketOrder(m_product.Item(), m_order) : CheckPendingOrder(m_product.Item(), m_order);
    if (TPriceField *f = FieldOf(failed)) {
        f->SetTextColor(clRed);
        return false;
    }
    return true;
}

// Takes over the typed text of the fields this order will use. A stop or limit whose box is
// unchecked is left out, so unfinished text in it cannot hold up the order; the entry price of a
// pending order is always included. The first field that refuses is reported under its caption and
// ends the run.
bool TfrmOrderNewDlgEx::CommitFields(bool Market)
{
    struct TUsedField
    {
        TPriceField *Field;
        QString Caption;
    };
    QList<TUsedField> used;
    if (Market) {
        if (chbStop->isChecked())
            used.append({edtStop, chbStop->text()});
        if (chbLimit->isChecked())
            used.append({edtLimit, chbLimit->text()});
    } else {
        used.append({edtStopLimit, Label9->text()});
        if (chbStop2->isChecked())
            used.append({edtStop2, chbStop2->text()});
        if (chbLimit2->isChecked())
            used.append({edtLimit2, chbLimit2->text()});
    }
    for (const TUsedField &u : used) {
        if (!u.Field->Commit()) {
            OrderWidgets::RefuseField(*this, u.Field, u.Caption);
            return false;
        }
    }
    return true;
}

// The order of the steps matters: typed text is committed before it is read, the product is
// refreshed before the amount is judged, and the record is complete before Validate sees it. Each
// refusal returns before anything is sent.
void TfrmOrderNewDlgEx::Submit(int Side)
{
    // One order per click: nothing while an order is on its way.
    if (m_wait->Busy())
        return;
    // The waiting and result pages hold no order, so a click that arrives while one of them is
    // shown has no effect.
    const int page = CurrentPage();
    if (page != PageMarket && page != PagePending)
        return;
    const bool market = page == PageMarket;
    TQuantityCombo *qty = market ? cmbQty : cmbQty2;
    // Without a product or a quantity there is nothing that could be sent.
    if (!m_product.Valid() || qty->Units() <= 0)
        return;
    // What the fields show is what is checked and sent, typed text included.
    if (!CommitFields(market))
        return;
    m_product.Refresh(Products(), m_symbol);
    // Must come before BuildOrder, which caps the amount at AmountLimit: without this test a
    // quantity that is too large would go out as a smaller order instead of being refused.
    if (OrderAmount(qty->Units(), WholePart(LotScale() * m_product->DAmount)) > AmountLimit) {
        OrderWidgets::RefuseField(*this, qty, (market ? Label2 : Label11)->text());
        return;
    }
    BuildOrder(Side);
    if (m_order.Qty <= 0 || m_order.UnitSize <= 0 || !Validate())
        return;
    // The callback holds its own copy, so what is sent does not depend on how long m_order stays
    // as it is. m_order itself is kept for the text of the result.
    const TCustBillItem order = m_order;
    m_wait->SendOrder([order](TClientTrading &Session, QByteArray &Err) { return Session.NewOrder(order, Err); });
}

bool TfrmOrderNewDlgEx::AwaitingResult() const
{
    return m_wait->AwaitingResult();
}

// A result that m_wait does not take leaves the dialog as it is, and a refused one is shown by
// m_wait. For a completed order the number and price come from the server's result, while kind,
// side, product and lots come from m_order.
void TfrmOrderNewDlgEx::HandleTradeResult(const TTradeResultRec &Result)
{
    if (!m_wait->TakeResult(Result))
        return;
    if (!Result.Done()) {
        m_wait->ShowRefused(Result);
        return;
    }
    const bool market = m_order.stype == "MO";
    const bool sell = !m_order.IsBuy();
    QByteArray sideKey = sell ? "Sell" : "Buy";
    QString sideDefault = sell ? QStringLiteral("卖出") : QStringLiteral("买入");
    // A pending order adds its type to the key of the side: a sell of kind "ES" looks up "SellES",
    // and a kind other than "ES" counts as limit, such as "BuyEL". The default text is put
    // together the same way.
    if (!market) {
        const bool stop = m_order.stype == "ES";
        sideKey += stop ? "ES" : "EL";
        sideDefault += stop ? QStringLiteral("止损") : QStringLiteral("止盈");
    }
    QByteArray name;
    double lots = 0;
    // Without a product table the raw symbol serves as the name and the lots show as 0; the
    // success itself is still reported.
    if (Products()) {
        Products()->GetProductName(m_order.Symbol, name);
        lots = Products()->GetLots(m_order.Symbol, m_order.Amount);
    } else {
        name = m_order.Symbol;
    }
    const QString kind = market ? GetResText("MarketBill", QStringLiteral("市价订单"))
                                : GetResText("PendingOrder", QStringLiteral("委托订单"));
    Label26->setText(FormatResText("OrderDone", QStringLiteral("%s #%s \n%s %s %s \n于价位: %s 成功"),
                                   {kind, FromGbk(Result.BillId), GetResText(sideKey, sideDefault),
                                    FormatAmount(2, true, lots), FromGbk(name), ShortestDecimal(Result.Price)}));
    ShowPage(PageOK);
}

// A null Text leaves the failure label as it is, so the page can be shown again with its last
// reason. An empty text that is not null clears the label.
void TfrmOrderNewDlgEx::ShowPage(int Page, const QString &Text)
{
    if (Page == PageFailed && !Text.isNull())
        Label27->setText(Text);
    m_pages->Show(Page);
}

// QDialog also sends the Escape key here, so the test covers more than a button.
void TfrmOrderNewDlgEx::reject()
{
    // While the order is on its way the window stays: the result has to be seen.
    if (m_wait->RefusesClose() || m_pages->IsWaiting())
        return;
    TfrmBaseDlgEx::reject();
}

// Repeats the condition of reject() for closing by the window frame; the two have to stay alike.
// The event arrives accepted, so a return without ignore() would let the window close.
void TfrmOrderNewDlgEx::closeEvent(QCloseEvent *event)
{
    if (m_wait->RefusesClose() || m_pages->IsWaiting()) {
        event->ignore();
        return;
    }
    TfrmBaseDlgEx::closeEvent(event);
}

int TfrmOrderNewDlgEx::CurrentPage() const
{
    return m_pages->Current();
}
