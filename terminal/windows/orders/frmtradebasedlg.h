#pragma once

#include "terminal/windows/base/frmbasedlgex.h"
#include "terminal/windows/orders/productsnapshot.h"

#include <QByteArray>
#include <QByteArrayList>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QWidget;
class TQuantityCombo;

// A small trade dialog base: the product combo (the active products, in list order), a type
// combo and the bid/ask caption of the chosen product, above a stack of two pages of which only
// the first is used.
class TfrmTradeBaseDlg : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmTradeBaseDlg)

public:
    // Selects the product of Symbol (without regard to case) and shows its prices; nothing when
    // the combo does not offer it.
    void SelectSymbol(const QByteArray &Symbol);
    // The symbols in the order of cmbPro's items.
    const QByteArrayList &SymbolList() const { return m_symbolList; }
    const TProductSnapshot &Product() const { return m_product; }

    void HandleTick(TTickUpdateObserver *Sender, const TTickRec &Tick) override;

    QComboBox *cmbPro, *cmbType;
    QLabel *lblTickCaption;
    QStackedWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    TQuantityCombo *cmbQty, *cmbQty2;
    QLineEdit *edtAmount, *edtAmount2;

protected:
    explicit TfrmTradeBaseDlg(QWidget *parent = nullptr);

    void FormCreate() override;
    // Shows the chosen product's bid and ask. Derived dialogs set up their price fields too.
    virtual void ShowQuote();
    // The place below the page stack where a derived dialog puts its own controls.
    QWidget *Body() const { return m_body; }

    TProductSnapshot m_product;

private:
    void ProductChange();
    void ShowCaption();

    QByteArrayList m_symbolList;
    QWidget *m_body = nullptr;
};
