/*
 * Builds the part that trade dialogs share and keeps its bid/ask caption current. FormCreate fills
 * the product combo and m_symbolList in step, so one index serves both. A choice by the user or
 * through SelectSymbol ends in ProductChange, which refreshes m_product and then calls the virtual
 * ShowQuote, where derived dialogs add their own fields. Ticks refresh the same snapshot but
 * bypass ShowQuote. SelectSymbol finds nothing before FormCreate has filled the list.
 */
#include "terminal/windows/orders/frmtradebasedlg.h"

#include "public/gbktext.h"
#include "public/numeric.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/elidedtext.h"
#include "terminal/windows/orders/orderwidgets.h"
#include "terminal/windows/orders/quantitycombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

using OrderWidgets::Label;
using OrderWidgets::ReadOnlyEdit;

namespace {

// qty and amount are references to the caller's pointers, so the call itself sets the dialog's
// members. The page starts without a parent; the stacked widget takes ownership when the page is
// added to it.
QWidget *QuantityPage(const char *name, const char *qtyLabel, TQuantityCombo *&qty, const char *qtyName,
                      const char *amountLabel, QLineEdit *&amount, const char *amountName)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Label(page, qtyLabel, QStringLiteral("手数：")), 0, 0);
    qty = new TQuantityCombo(page);
    qty->setObjectName(QString::fromLatin1(qtyName));
    grid->addWidget(qty, 0, 1);
    grid->addWidget(Label(page, amountLabel, QStringLiteral("交易量：")), 0, 2);
    amount = ReadOnlyEdit(page, amountName);
    grid->addWidget(amount, 0, 3);
    return page;
}

} // namespace

TfrmTradeBaseDlg::TfrmTradeBaseDlg(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmTradeBaseDlg"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));
    auto *root = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(Label(this, "Label1", QStringLiteral("交易品种：")), 0, 0);
    cmbPro = new QComboBox(this);
    cmbPro->setObjectName(QStringLiteral("cmbPro"));
    // Product names come from the server: the box keeps its design width whatever their length
    // (the whole name is each entry's tool tip).
    cmbPro->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbPro->setMinimumContentsLength(12);
    top->addWidget(cmbPro, 0, 1);
    top->addWidget(Label(this, "Label2", QStringLiteral("类型：")), 0, 2);
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    top->addWidget(cmbType, 0, 3);
    lblTickCaption = Label(this, "lblTickCaption");
    lblTickCaption->setFont(DesignFont(QStringLiteral("Arial"), 15, true));
    top->addWidget(lblTickCaption, 1, 0, 1, 4, Qt::AlignHCenter);
    root->addLayout(top);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = QuantityPage("TabSheet1", "Label3", cmbQty, "cmbQty", "Label4", edtAmount, "edtAmount");
    TabSheet2 = QuantityPage("TabSheet2", "Label5", cmbQty2, "cmbQty2", "Label6", edtAmount2, "edtAmount2");
    PageControl1->addWidget(TabSheet1);
    PageControl1->addWidget(TabSheet2);
    PageControl1->setCurrentWidget(TabSheet1);
    PageControl1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    root->addWidget(PageControl1);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("pnlBody"));
    root->addWidget(m_body, 1);

    connect(cmbPro, &QComboBox::currentIndexChanged, this, &TfrmTradeBaseDlg::ProductChange);
}

void TfrmTradeBaseDlg::FormCreate()
{
    TfrmBaseDlgEx::FormCreate();
    PageControl1->setCurrentWidget(TabSheet1);
    {
        // The first item added to an empty combo becomes current. The blocker keeps that change
        // from reaching ProductChange while the symbol list still lacks the entry.
        const QSignalBlocker block(cmbPro);
        cmbPro->clear();
        m_symbolList.clear();
        if (TProducts *products = Products()) {
            // Held over the whole loop because the record pointers belong to the list; name and
            // symbol are copied out before it is released.
            QMutexLocker lock(&products->Mutex());
            for (int i = 0; i < products->Count(); ++i) {
                const TProductItem *p = products->Items(i);
                // A skipped product goes into neither list. With states 1, 0, 1 the third product
                // gets index 1 in the combo and in m_symbolList.
                if (p->State != 1)
                    continue;
                const QString name = FromGbk(p->sName);
                cmbPro->addItem(name);
                cmbPro->setItemData(cmbPro->count() - 1, PlainToolTip(name), Qt::ToolTipRole);
                m_symbolList.append(p->Symbol);
            }
        }
        // Nothing is chosen after filling, so the caption waits for a first choice.
        cmbPro->setCurrentIndex(-1);
    }
    EnableTicks();
}

void TfrmTradeBaseDlg::ProductChange()
{
    const int i = cmbPro->currentIndex();
    if (i < 0 || i >= m_symbolList.size())
        return;
    // When the refresh fails, ShowQuote is not called and the fields of derived dialogs are not
    // set up again.
    if (m_product.Refresh(Products(), m_symbolList[i]))
        ShowQuote();
}

void TfrmTradeBaseDlg::ShowQuote()
{
    ShowCaption();
}

void TfrmTradeBaseDlg::ShowCaption()
{
    if (cmbPro->currentIndex() < 0 || !m_product.Valid())
        return;
    const int d = m_product.D();
    lblTickCaption->setText(
        QStringLiteral(" %1 / %2").arg(FormatPrice(d, m_product->Bid), FormatPrice(d, m_product->Ask)));
}

// The tick's own data is not used: the prices of the chosen product are read again from the
// product list, whichever product the tick is for.
void TfrmTradeBaseDlg::HandleTick(TTickUpdateObserver *, const TTickRec &)
{
    // The caption only: the fields the user is editing stay as they are.
    if (m_product.Valid())
        m_product.Refresh(Products(), m_product->Symbol);
    ShowCaption();
}

void TfrmTradeBaseDlg::SelectSymbol(const QByteArray &Symbol)
{
    int index = -1;
    for (int i = 0; i < m_symbolList.size(); ++i) {
        if (m_symbolList[i].compare(Symbol, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    // Also covers a combo with fewer entries than the symbol list.
    if (index < 0 || index >= cmbPro->count())
        return;
    {
        // Choosing the index that is already current emits no signal. Blocking the signal and
        // calling ProductChange directly loads the product exactly once in either case, also after
        // a caller has cleared m_product.
        const QSignalBlocker block(cmbPro);
        cmbPro->setCurrentIndex(index);
    }
    ProductChange();
}
