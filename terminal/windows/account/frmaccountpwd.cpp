/*
 * Checks a password change and sends it, keeping the dialog open until it succeeds or is
 * cancelled. btnOk2Click tests the old password, then the new one against its confirmation and the
 * GBK character set, and passes the key to SendChange; messages go through Inform. Sending and
 * message boxes can run an event loop in which the dialog is destroyed, so code after them must
 * check that it still exists before touching a member.
 */
#include "terminal/windows/account/frmaccountpwd.h"

#include "public/gbktext.h"
#include "public/gfx/tcolor.h"
#include "public/md5.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/designwidgets.h"
#include "terminal/windows/base/fieldmark.h"
#include "terminal/windows/base/passwordcharset.h"
#include "terminal/windows/base/textboxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace DesignWidgets;

TfrmAccountPwd::TfrmAccountPwd(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmAccountPwd"));
    setWindowTitle(QStringLiteral("设置密码"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));
    setFixedSize(300, 176);

    const int lx = 24, ex = 110, w = 160, h = 22;
    Label1 = Label(this, "Label1", QStringLiteral("旧密码："), QRect(lx, 22, 84, h));
    Edit1 = Edit(this, "Edit1", QRect(ex, 22, w, h), 0, true);
    Label2 = Label(this, "Label2", QStringLiteral("新密码："), QRect(lx, 56, 84, h));
    Edit2 = Edit(this, "Edit2", QRect(ex, 56, w, h), 0, true);
    Label3 = Label(this, "Label3", QStringLiteral("确认密码："), QRect(lx, 90, 84, h));
    Edit3 = Edit(this, "Edit3", QRect(ex, 90, w, h), 0, true);
    btnOk2 = Button(this, "btnOk2", QStringLiteral("提交"), QRect(64, 132, 80, 28));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"), QRect(160, 132, 80, 28));
    btnOk2->setDefault(true); // Enter submits, Escape cancels

    connect(btnOk2, &QPushButton::clicked, this, &TfrmAccountPwd::btnOk2Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TabOrder({Edit1, Edit2, Edit3, btnOk2, btnCancel});
}

void TfrmAccountPwd::btnOk2Click()
{
    // The wait for the reply pumps events: a second click meanwhile would send a second change.
    if (m_sending)
        return;
    // Clears the marks of an earlier attempt, so that just the current fault is shown.
    for (QLabel *l : {Label1, Label2, Label3})
        ResetCaptionColor(l, clWindowText);

    const TCustomerItem *customer = Customer();
    const QByteArray oldKey = HashPassword(Edit1->text());
    // The typed password is compared as a key, ignoring letter case. A missing customer record is
    // treated like a wrong old password, so nothing can be sent without one.
    if (!customer || oldKey.compare(customer->password, Qt::CaseInsensitive) != 0) {
        MarkBadField(Label1, Edit1);
        return;
    }
    const QString newPassword = Edit2->text().trimmed();
    // Both entries are trimmed before the test: "abc " matches "abc", and a password of spaces
    // alone counts as empty.
    if (newPassword.isEmpty() || newPassword != Edit3->text().trimmed()) {
        SetCaptionColor(Label3, clRed);
        MarkBadField(Label2, Edit2);
        return;
    }
    // A character without a GBK code would be hashed as "?": "😀😀" would get the key of "??".
    if (!IsGbkText(newPassword)) {
        MarkBadField(Label2, Edit2);
        Inform(GetResText(PasswordCharsetKey, DefaultPasswordCharsetText()));
        return;
    }

    // Copied before the wait, because the customer record may be replaced while events are pumped.
    const QByteArray custId = customer->CustId;
    QPointer<TfrmAccountPwd> self(this);
    // Set before sending, since the flag also stops a direct call of btnOk2Click, which a disabled
    // button does not.
    m_sending = true;
    btnOk2->setEnabled(false);
    QByteArray error;
    const bool ok = SendChange(custId, HashPassword(newPassword), error);
    // The dialog was destroyed during the wait: the locals are still valid, but no member may be
    // touched, and no message is shown.
    if (!self)
        return;
    m_sending = false;
    btnOk2->setEnabled(true);

    if (ok) {
        // The box is modal and runs events too, so self is tested again before done.
        Inform(GetResText("ChangePasswordSucc", QStringLiteral("操作成功.")));
        if (self)
            done(QDialog::Accepted);
    } else {
        // After a failure the dialog stays open with its entries, and the user can submit again.
        Inform(FromGbk(error));
    }
}

// A function set by the caller takes precedence over the session. Each route that returns False is
// expected to leave a GBK text in ErrMsg, which btnOk2Click decodes and shows.
bool TfrmAccountPwd::SendChange(const QByteArray &CustId, const QByteArray &NewKey, QByteArray &ErrMsg)
{
    // A copy: the wait pumps events, and the dialog (with its members) may be gone before the
    // call returns.
    if (const TChangePasswordFn change = m_changePassword)
        return change(CustId, 0, NewKey, ErrMsg);
    if (TClientTrading *session = Session())
        return session->ChangePassword(CustId, 0, NewKey, ErrMsg);
    // No session to send through: the same text as a change that got no reply.
    ErrMsg = TSYSResources::BuiltInCodeText(TClientTrading::ErrNoReply);
    return false;
}

void TfrmAccountPwd::Inform(const QString &Text)
{
    // Called through a copy for the same reason as in SendChange: the function must outlive the
    // dialog if that goes while the box is open.
    if (const TInfoBoxFn box = m_infoBox)
        box(this, Text);
    else
        ShowInfoBox(Resources(), this, Text);
}

void TfrmAccountPwd::FormClose()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        e->clear();
    TfrmBaseDlgEx::FormClose();
}
