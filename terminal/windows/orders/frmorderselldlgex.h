#pragma once

#include "terminal/core/records/custbills.h"
#include "terminal/windows/base/frmbasedlgex.h"
#include "terminal/windows/orders/productsnapshot.h"

#include <QByteArray>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TClickPanel;
class TOrderPageFlow;
class TOrderWait;
class TPriceField;
class TQuantityCombo;

// The close and modify dialog of one open position. On its close page the user picks a
// quantity and clicks the closing price: a close order goes out and the dialog waits for the
// pushed result as the new-order dialog does. On its modify page the user moves the stop and
// the limit; the request waits for its reply and the dialog closes on success.
//
//     if (TfrmOrderSellDlgEx::OpenClose(this, billId)) ...    // close page; the waiting dialog
//     if (TfrmOrderSellDlgEx::OpenModify(this, billId)) ...   // modify page
//
// Both return False at once, without a window, when the position is not open (any more). The
// dialog works on a copy of the position taken when it opens: a push may replace or remove the
// record of the list at any moment. Each tick refreshes the copy's floating result from the
// list by BillId; once the position has left the list the last value stays.
class TfrmOrderSellDlgEx final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmOrderSellDlgEx)

public:
    enum TSellPage {
        PageClose = 0,  // tbsCT
        PageModify = 1, // tbsUpdate
        PageWaiting = 2,
        PageFailed = 3,
        PageOK = 4,
    };

    // Modal runs for the main window: True when the dialog closed with the OK result.
    static bool OpenClose(QWidget *Parent, const QByteArray &BillId);
    static bool OpenModify(QWidget *Parent, const QByteArray &BillId);

    explicit TfrmOrderSellDlgEx(QWidget *parent = nullptr);
    ~TfrmOrderSellDlgEx() override;

    // What the Open functions do before the modal run: caption, the copy of the position,
    // LoadBill and the page. PrepareClose also makes this the session's waiting dialog. False
    // when the position is not in the open-position list.
    bool PrepareClose(const QByteArray &BillId);
    bool PrepareModify(const QByteArray &BillId);

    void LoadBill();
    void SetProduct(const QByteArray &Symbol);
    void ShowQuote();
    void CloseAtMarket();
    void Modify();
    bool Validate();
    void ShowPage(int Page, const QString &Text = QString());

    int CurrentPage() const;
    const TCustBillItem &Bill() const { return m_bill; }
    const TCustBillItem &CloseOrder() const { return m_closeOrder; }

    void HandleTick(TTickUpdateObserver *Sender, const TTickRec &Tick) override;
    void HandleTradeResult(const TTradeResultRec &Result) override;
    void HandleResultUnknown() override;

    void reject() override;

    QLabel *Label1;
    QTabWidget *PageControl1;
    QWidget *tbsUpdate, *tbsCT, *tbsWaiting, *tbsOK, *tbsFailed;
    // Modify page.
    QLabel *lblTickCaption;
    TQuantityCombo *cmbQty2;
    QComboBox *cmbBS2;
    QLineEdit *sEdit3, *sEdit4;
    QLabel *Label23;
    QCheckBox *chbStop, *chbLimit;
    TPriceField *edtStop, *edtLimit;
    QLabel *edtStopHint, *edtLimitHint;
    QPushButton *AdvGlowButton4, *AdvGlowButton6;
    // Close page.
    TQuantityCombo *cmbQty;
    QLineEdit *edtAmount, *sEdit1, *sEdit2, *sEdit5;
    QComboBox *cmbBS;
    QLabel *Label5, *Label8;
    TClickPanel *sPanel3;
    QLabel *AdvPanel2, *Label10, *Label15;
    // Waiting, done and failed pages.
    QPushButton *AdvGlowButton3, *AdvGlowButton1, *AdvGlowButton2;
    QLabel *Label11, *Label26;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *BuildModifyPage();
    QWidget *BuildClosePage();
    bool TakeBill(const QByteArray &BillId);
    void QuantityChange();
    void StopChecked(bool Checked);
    void LimitChecked(bool Checked);
    // Takes the text of the checked stop and limit fields; False (the field named) when one is
    // no price.
    bool CommitFields();
    double LotScale() const;
    double Shown(double Price) const;

    TProductSnapshot m_product;
    TCustBillItem m_bill; // the position as it was when the dialog opened
    TCustBillItem m_closeOrder;
    std::unique_ptr<TOrderPageFlow> m_pages;
    std::unique_ptr<TOrderWait> m_wait;
};
