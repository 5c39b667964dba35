#pragma once

#include "terminal/core/records/custbills.h"
#include "terminal/windows/orders/frmtradebasedlg.h"
#include "terminal/windows/orders/orderrules.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TOrderWait;
class TPriceField;

// The pending-order dialog: shows one pending (entry) order and lets the user move its stop and
// limit ("修改订单") or cancel it ("删除订单"). Both requests wait for their reply; the dialog
// closes on success and shows the error text in an information box otherwise.
//
//     QByteArray id; QString text; int qty = 0; double price = 0;
//     if (TfrmTradePendDlg::Open(this, billId, id, text, qty, price)) ...  // modal
//
// It works on a copy of the order taken when it opens (a push may replace or remove the record
// of the list at any moment). An order whose product is missing or inactive is shown without
// bounds: it can be cancelled but not modified.
class TfrmTradePendDlg final : public TfrmTradeBaseDlg
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmTradePendDlg)

public:
    // The modal run: True on the OK result, the outputs then set. False without a window when
    // the order is not in the pending-order list (logged as an application error).
    static bool Open(QWidget *Parent, const QByteArray &BillId, QByteArray &OutBillId, QString &Text, int &Qty,
                     double &Price);

    explicit TfrmTradePendDlg(QWidget *parent = nullptr);
    ~TfrmTradePendDlg() override;

    // What Open does before the modal run: caption, the copy of the order, LoadPending.
    bool Prepare(const QByteArray &BillId);
    void LoadPending();
    bool Validate();
    void ModifyOrder();
    void DeleteOrder();

    const TCustBillItem &Bill() const { return m_bill; }
    double StopBound() const { return m_bounds.StopBound; }
    double LimitBound() const { return m_bounds.LimitBound; }
    bool HasBounds() const { return m_hasBounds; }
    // What the dialog hands back after success.
    const QString &ResultText() const { return m_resultText; }
    int ResultQty() const { return m_resultQty; }
    double ResultPrice() const { return m_resultPrice; }

    QGroupBox *GroupBox1;
    QComboBox *cmbBS2;
    QLineEdit *edtOpenPrice;
    TPriceField *edtStop2, *edtLimit2;
    QLabel *edtStopHint, *edtLimitHint, *Label9, *Label11;
    QPushButton *btnSubmit2, *btnCancel2, *btnSubmit6;

    // A request is on its way: the buttons are off, Escape and the close button do nothing.
    bool Busy() const;
    void reject() override;

protected:
    void ApplyCaptions() override;
    void closeEvent(QCloseEvent *event) override;
    void ShowQuote() override;

private:
    // Runs the cancel (Delete) or the modify request with the shared wait; True on success. A
    // failure is shown in an information box.
    bool RunRequest(bool Delete);
    void Succeeded(const QString &Text);
    bool SpinToBound(TPriceField *Field, double Bound);

    TCustBillItem m_bill;
    TPendingBounds m_bounds;
    bool m_hasBounds = false;
    std::unique_ptr<TOrderWait> m_wait;
    QString m_resultText;
    int m_resultQty = 0;
    double m_resultPrice = 0;
};
