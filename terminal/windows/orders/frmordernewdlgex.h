#pragma once

#include "terminal/core/records/custbills.h"
#include "terminal/windows/base/frmbasedlgex.h"
#include "terminal/windows/orders/orderrules.h"
#include "terminal/windows/orders/productsnapshot.h"

#include <QByteArray>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TClickPanel;
class TOrderPageFlow;
class TOrderWait;
class TPriceField;
class TQuantityCombo;

// The new-order dialog: opens a position at market or places a pending (entry) order for one
// symbol. It shows live prices, offers quantities in lots, lets the user set a stop and a limit
// as distances from the opening price, checks every price against the product's least
// distances, sends the order and waits in the same window for the pushed result.
//
//     if (TfrmOrderNewDlgEx::OpenMarket(this, "EURUSD")) ...   // market page, modal
//     if (TfrmOrderNewDlgEx::OpenPending(this, "EURUSD")) ...  // pending page, modal
//
// Pages: 0 market entry, 1 pending entry, 2 waiting for the result, 3 failed, 4 done. While it
// waits the dialog cannot be closed from its frame or with Escape; "取消操作" asks first. A
// result counts only while the dialog waits for one: anything else (the result of an order the
// user already left) is logged and dropped.
class TfrmOrderNewDlgEx final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmOrderNewDlgEx)

public:
    enum TOrderPage {
        PageMarket = 0,
        PagePending = 1,
        PageWaiting = 2,
        PageFailed = 3,
        PageOK = 4,
    };

    // Modal runs for the main window: True when the dialog closed with the OK result.
    static bool OpenMarket(QWidget *Parent, const QByteArray &Symbol);
    static bool OpenPending(QWidget *Parent, const QByteArray &Symbol);

    explicit TfrmOrderNewDlgEx(QWidget *parent = nullptr);
    ~TfrmOrderNewDlgEx() override;

    // What OpenMarket and OpenPending do before the modal run: become the session's waiting
    // dialog, take the product and show the entry page (PageMarket or PagePending).
    void Prepare(int EntryPage, const QByteArray &Symbol);
    void SetProduct(const QByteArray &Symbol);
    // Builds, checks and sends an order of Side (0 sell, 1 buy) from the entry page on screen;
    // nothing while an order is on its way.
    void Submit(int Side);
    void BuildOrder(int Side);
    bool Validate();
    void ShowPage(int Page, const QString &Text = QString());

    int CurrentPage() const;
    bool AwaitingResult() const;
    const TCustBillItem &Order() const { return m_order; }
    const QByteArray &Symbol() const { return m_symbol; }
    const TProductSnapshot &Product() const { return m_product; }

    void HandleTick(TTickUpdateObserver *Sender, const TTickRec &Tick) override;
    void HandleTradeResult(const TTradeResultRec &Result) override;
    void HandleResultUnknown() override;

    void reject() override;

    // Header and pages.
    QLabel *Label1;
    QTabWidget *PageControl1;
    QWidget *tbsMO, *tbsPend, *tbsWaiting, *tbsOK, *tbsFailed;
    // Market page.
    TQuantityCombo *cmbQty;
    QLineEdit *edtAmount;
    QCheckBox *chbStop, *chbLimit;
    TPriceField *edtStop, *edtLimit;
    QLabel *edtStopHint, *edtLimitHint;
    QLineEdit *sEdit1;
    QLabel *Label5;
    TClickPanel *sPanel3, *sPanel4;
    QLabel *AdvPanel2, *AdvPanel3;
    QLabel *Label10, *Label15, *Label17, *Label18, *Label19, *Label21;
    // Pending page.
    QLabel *lblTickCaption;
    QRadioButton *rbSell, *rbBuy;
    QComboBox *cmbPendType;
    TPriceField *edtStopLimit;
    QLabel *edtStopLimitHint;
    TQuantityCombo *cmbQty2;
    QLineEdit *edtAmount2;
    QCheckBox *chbStop2, *chbLimit2;
    TPriceField *edtStop2, *edtLimit2;
    QLabel *edtStopHint2, *edtLimitHint2;
    QLabel *Label23, *Label2, *Label9, *Label11;
    QPushButton *AdvGlowButton4, *AdvGlowButton6;
    // Waiting, done and failed pages.
    QPushButton *AdvGlowButton1, *AdvGlowButton2, *AdvGlowButton3;
    QLabel *Label26, *Label27;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *BuildMarketPage();
    QWidget *BuildPendingPage();

    void MarketQtyChange();
    void PendingQtyChange();
    void SideChoice(bool Sell);
    bool SideChosen() const;
    void SubmitPending();
    bool CheckPrices(bool Market);
    void EntryTypeChange();
    void ShowPrices(double Bid, double Ask, double High, double Low);
    // Takes the text of every price field the order uses; False (the field named) when one is
    // no price.
    bool CommitFields(bool Market);
    TPriceField *FieldOf(TOrderField Field) const;
    double LotScale() const;

    QByteArray m_symbol;
    TProductSnapshot m_product;
    TCustBillItem m_order;
    std::unique_ptr<TOrderPageFlow> m_pages;
    std::unique_ptr<TOrderWait> m_wait;
};
