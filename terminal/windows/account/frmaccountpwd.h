#pragma once

#include "terminal/windows/base/frmbasedlgex.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The customer's password change. The old password is checked here against the key the server
// sent with the customer record; the new one leaves the program only as its key (request 20).
// The stored key is not touched: the server sends the new one with the next customer record.
//
// No password, typed or as a key, is logged or shown, and the three edits are emptied whenever
// the dialog closes.
//
//     auto dlg = TfrmBaseDlgEx::Create<TfrmAccountPwd>(this);
//     dlg->exec();
class TfrmAccountPwd final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAccountPwd)

public:
    // Sends the change (CustId, kind, key of the new password); False with the error text (GBK).
    using TChangePasswordFn =
        std::function<bool(const QByteArray &CustId, quint8 Kind, const QByteArray &NewKey, QByteArray &ErrMsg)>;
    // Shows a message to the user (modal).
    using TInfoBoxFn = std::function<void(QWidget *Owner, const QString &Text)>;

    explicit TfrmAccountPwd(QWidget *parent = nullptr);

    // Where the change goes (default: the session's ChangePassword) and where the messages go
    // (default: the information box). For callers that route them elsewhere.
    void SetChangePassword(TChangePasswordFn Fn) { m_changePassword = std::move(Fn); }
    void SetInfoBox(TInfoBoxFn Fn) { m_infoBox = std::move(Fn); }

    // "提交": check the old password, check the new one against its confirmation, send.
    void btnOk2Click();

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Edit1, *Edit2, *Edit3; // old, new, confirmation
    QPushButton *btnOk2, *btnCancel;

protected:
    void FormClose() override;

private:
    bool SendChange(const QByteArray &CustId, const QByteArray &NewKey, QByteArray &ErrMsg);
    void Inform(const QString &Text);

    TChangePasswordFn m_changePassword;
    TInfoBoxFn m_infoBox;
    bool m_sending = false;
};
