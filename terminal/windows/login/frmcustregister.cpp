/*
 * Collects a new customer's details, sends them as a registration request and shows the account id
 * that comes back. Button1Click runs the whole course: it checks the fields, connects, sends,
 * reports the outcome and closes on success. It shares a busy and a closed flag with done(), so
 * closing during a request abandons it and silences its result. ExecuteRegister judges success by
 * the id left in the read-only field, not by the dialog's result code.
 */
#include "terminal/windows/login/frmcustregister.h"

#include "public/gbktext.h"
#include "public/gfx/tcolor.h"
#include "public/validators.h"
#include "terminal/core/records/customer.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/captionfit.h"
#include "terminal/windows/base/designwidgets.h"
#include "terminal/windows/base/fieldmark.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/base/waitcursor.h"
#include "terminal/windows/login/loginactions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <functional>

using namespace DesignWidgets;

namespace {

bool notBlank(const QString &s)
{
    return !s.trimmed().isEmpty();
}

} // namespace

TfrmCustRegister::TfrmCustRegister(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmCustRegister"));
    setWindowTitle(QStringLiteral("Customer Register"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));
    // A design area of 527 by 300 with a border of 6 on each side, 539 by 312 in all.
    setFixedSize(527 + 2 * 6, 300 + 2 * 6);

    const int m = 6; // the border width
    Label3 = DesignWidgets::Label(this, "Label3", QStringLiteral("个人资料"), QRect(m + 16, m + 8, 200, 20));
    Label3->setFont(DesignFont(QStringLiteral("宋体"), 15, true));
    Label4 = Label(this, "Label4", QStringLiteral("请填写下列所有字段以开设账户"), QRect(m + 16, m + 32, 480, 18));

    // Two columns of fields. Their limits are checked on submit (see Button1Click), not by the
    // edits: an edit's own limit cuts typed or pasted text without a word.
    const int lx = m + 16, ex = m + 96, rx = m + 272, rex = m + 352, w = 160, h = 22;
    // Rows are 30 apart and fields 22 high, so 8 pixels stay free between them; row(0) is at 68
    // and row(1) at 98.
    auto row = [](int i) { return m + 62 + i * 30; };
    Label1 = Label(this, "Label1", QStringLiteral("名称:"), QRect(lx, row(0), 78, h));
    Edit1 = Edit(this, "Edit1", QRect(ex, row(0), w, h));
    Label5 = Label(this, "Label5", QStringLiteral("地区:"), QRect(rx, row(0), 78, h));
    Edit3 = Edit(this, "Edit3", QRect(rex, row(0), w, h));
    Label2 = Label(this, "Label2", QStringLiteral("身份证号:"), QRect(lx, row(1), 78, h));
    Edit2 = Edit(this, "Edit2", QRect(ex, row(1), w, h));
    Edit2->setPlaceholderText(QStringLiteral("18位身份证号码"));
    Edit2->setToolTip(QStringLiteral("18位身份证号码"));
    Label8 = Label(this, "Label8", QStringLiteral("E-mail:"), QRect(rx, row(1), 78, h));
    Edit6 = Edit(this, "Edit6", QRect(rex, row(1), w, h));
    Label9 = Label(this, "Label9", QStringLiteral("地址:"), QRect(lx, row(2), 78, h));
    // Spans both columns: from 102 to the right column's end at 358 + 160 = 518, which is 416
    // wide.
    Edit7 = Edit(this, "Edit7", QRect(ex, row(2), rex + w - ex, h));
    Label6 = Label(this, "Label6", QStringLiteral("电话:"), QRect(lx, row(3), 78, h));
    Edit4 = Edit(this, "Edit4", QRect(ex, row(3), w, h));
    Edit4->setPlaceholderText(QStringLiteral("电话号码"));
    Edit4->setToolTip(QStringLiteral("电话号码"));
    Label7 = Label(this, "Label7", QStringLiteral("手机："), QRect(rx, row(3), 78, h));
    Edit5 = Edit(this, "Edit5", QRect(rex, row(3), w, h));
    Label10 = Label(this, "Label10", QStringLiteral("帐号ID"), QRect(lx, row(4) + 14, 78, h));
    // Filled by Button1Click after a successful registration and read back by NewId, so this field
    // carries the dialog's result.
    Edit8 = Edit(this, "Edit8", QRect(ex, row(4) + 14, w, h), 0);
    Edit8->setReadOnly(true);
    Label11 = Label(this, "Label11", QStringLiteral("密码"), QRect(rx, row(4) + 14, 78, h));
    Edit9 = Edit(this, "Edit9", QRect(rex, row(4) + 14, w, h), 0);
    Edit9->setReadOnly(true);

    AdvGlowButton1 = new QPushButton(QStringLiteral("提交"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setGeometry(m + 527 - 2 * 110 - 16, m + 300 - 44, 100, 30);
    // Buttons in a dialog are auto-default, and Enter in a field would press one; this is turned
    // off for both.
    AdvGlowButton1->setAutoDefault(false);
    AdvGlowButton2 = new QPushButton(QStringLiteral("关闭"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton2->setGeometry(m + 527 - 110 - 16, m + 300 - 44, 100, 30);
    AdvGlowButton2->setAutoDefault(false);

    connect(AdvGlowButton1, &QPushButton::clicked, this, &TfrmCustRegister::Button1Click);
    // Closing without registering ends as Accepted too, so the result code does not tell whether
    // an account was opened.
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Follows the screen row by row, not the numbers in the names, and leaves out the two
    // read-only fields.
    DesignWidgets::TabOrder({Edit1, Edit3, Edit2, Edit6, Edit7, Edit4, Edit5, AdvGlowButton1, AdvGlowButton2});
}

void TfrmCustRegister::ApplyCaptions()
{
    for (auto [edit, key] : {std::pair{Edit2, "Edit2Hint"}, std::pair{Edit4, "Edit4Hint"}}) {
        // The text already in the field is the fallback, so a missing key keeps the hint set by
        // the constructor.
        const QString hint = GetFormText(key, edit->placeholderText());
        edit->setPlaceholderText(hint);
        edit->setToolTip(hint);
    }
    FitCaptions(this);
}

void TfrmCustRegister::SetBusy(bool busy)
{
    m_busy = busy;
    // One registration at a time: the fields and the submit button wait with it; closing stays.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->setEnabled(!busy);
    AdvGlowButton1->setEnabled(!busy);
}

void TfrmCustRegister::done(int r)
{
    if (m_busy && !m_closed) {
        // The request in flight is given up; its answer is not shown.
        m_closed = true;
        if (m_actions)
            m_actions->Abandon();
    }
    TfrmBaseDlgEx::done(r);
}

bool TfrmCustRegister::ExecuteRegister(const TDlgEnv &Env, QWidget *Owner, TLoginActions &Actions, QByteArray &NewId)
{
    auto dialog = CreateWith<TfrmCustRegister>(Env, Owner);
    dialog->SetActions(&Actions);
    dialog->exec();
    // The dialog may be destroyed while its event loop runs, so it is tested before the id is
    // read.
    if (!dialog)
        return false;
    NewId = dialog->NewId();
    return !NewId.isEmpty();
}

QByteArray TfrmCustRegister::NewId() const
{
    const QString id = Edit8->text();
    // An id of spaces alone counts as none.
    return id.trimmed().isEmpty() ? QByteArray() : ToGbk(id);
}

void TfrmCustRegister::ResetLabelColors()
{
    // Clears the mark of an earlier attempt, so that just the field failing now stands out.
    for (QLabel *l : {Label1, Label2, Label7, Label6, Label9, Label8, Label5})
        ResetCaptionColor(l, clWindowText);
}

QString TfrmCustRegister::FieldName(const QLabel *caption)
{
    QString name = caption->text().trimmed();
    // Takes off plain and full-width colons, so "手机：" gives "手机" and "E-mail:" gives "E-mail" for
    // use inside a message.
    while (name.endsWith(u':') || name.endsWith(u'\uFF1A'))
        name.chop(1);
    return name.trimmed();
}

void TfrmCustRegister::Button1Click()
{
    ResetLabelColors();

    // The fields in the order they are checked; the first that fails is marked. Every field is
    // checked and sent trimmed. A character without a GBK code would reach the server as "?",
    // and a text longer than its limit would be cut: both are refused with a word naming the
    // field, before the field's own check.
    struct Check
    {
        QLabel *caption;
        QLineEdit *edit;
        int limit; // characters
        std::function<bool(const QString &)> ok;
    };
    // Label and edit numbers do not match: Label5 belongs to Edit3 and Label8 to Edit6. A wrong
    // pair would mark and name the wrong field.
    const Check checks[] = {
        {Label1, Edit1, NameLimit, notBlank},
        {Label5, Edit3, AreaLimit, notBlank},
        {Label2, Edit2, IdCardLimit, [](const QString &s) { return IsValidIdCard(s); }},
        {Label8, Edit6, EmailLimit, notBlank},
        {Label9, Edit7, AddressLimit, notBlank},
        {Label6, Edit4, PhoneLimit, [](const QString &s) { return IsValidPhone(s); }},
        {Label7, Edit5, PhoneLimit, [](const QString &s) { return IsValidPhone(s); }},
    };
    for (const Check &c : checks) {
        const QString text = c.edit->text().trimmed();
        if (!IsGbkText(text)) {
            MarkBadField(c.caption, c.edit);
            ShowInfoBox(Resources(), this,
                        FormatResText(FieldCharsetKey,
                                      QStringLiteral("%s中有无法使用的字符, 请只用字母、数字、汉字和常用符号."),
                                      {FieldName(c.caption)}));
            return;
        }
        // Counts characters, not GBK bytes: "张三" counts as 2 here although it takes 4 bytes when
        // encoded.
        if (text.size() > c.limit) {
            MarkBadField(c.caption, c.edit);
            ShowInfoBox(Resources(), this,
                        FormatResText(FieldTooLongKey, QStringLiteral("%s最多可填%d个字符, 现有%d个."),
                                      {FieldName(c.caption), c.limit, int(text.size())}));
            return;
        }
        // A blank or malformed field is only marked; unlike the two refusals above, no message box
        // follows.
        if (!c.ok(text)) {
            MarkBadField(c.caption, c.edit);
            return;
        }
    }
    // Tested after the fields, so they are checked and marked even when no actions are set.
    if (!m_actions || m_busy)
        return;

    // The calls below may let the dialog be closed or destroyed before they return; this pointer
    // then becomes null and is tested before members are touched.
    QPointer<TfrmCustRegister> self(this);
    SetBusy(true);
    // Frees the form on whichever way the function is left. After the explicit SetBusy(false)
    // further down it finds the flag cleared and does nothing.
    const auto idle = qScopeGuard([self] {
        if (self && self->m_busy)
            self->SetBusy(false);
    });
    TCustomerItem customer;
    QString connectError;
    bool connected = false;
    bool registered = false;
    {
        // Lives in its own block, so the wait cursor is gone before a message box opens.
        TWaitCursor wait;
        connected = m_actions->ConnectForRegistration(connectError);
        if (connected && self) {
            // Starts empty, because a non-blank id after the call is part of the proof that the
            // account was opened.
            customer.CustId.clear();
            customer.FirstName = ToGbk(Edit1->text().trimmed());
            customer.itype = 0;
            customer.IDCard = ToGbk(Edit2->text().trimmed());
            customer.Area = ToGbk(Edit3->text().trimmed());
            customer.Address = ToGbk(Edit7->text().trimmed());
            customer.Tel = ToGbk(Edit4->text().trimmed());
            customer.Mobile = ToGbk(Edit5->text().trimmed());
            customer.Email = ToGbk(Edit6->text().trimmed());
            customer.bCanFund = 1;
            customer.bCanTrade = 1;
            // The request's own error text is not shown: the user gets the one message below. A
            // reply without an account id opened nothing the user could log in to.
            QString error;
            registered = m_actions->RegisterAccount(customer, error) && !customer.CustId.trimmed().isEmpty();
        }
    }
    // Closed meanwhile: the user has gone, nothing more is said.
    if (!self || m_closed)
        return;
    // Cleared before any message or the final close; otherwise done() would take the finished
    // request for one in flight and abandon it.
    SetBusy(false);
    if (!connected) {
        ShowInfoBox(Resources(), this, connectError);
        return;
    }
    if (!registered) {
        ShowInfoBox(Resources(), this, GetResText("RegistCustFailed", QStringLiteral("注册账户失败,请稍后再试.")));
        return;
    }
    const QString id = FromGbk(customer.CustId);
    // Stored before the message box opens, so NewId can return it even if the dialog is closed
    // while the box is up. The same id is shown as login name and as password.
    Edit8->setText(id);
    Edit9->setText(id);
    ShowInfoBox(Resources(), this,
                FormatResText("RegistCustSuccess", QStringLiteral("注册账户成功, 登录名: %s  密码: %s"),
                              {customer.CustId, customer.CustId}));
    // The message box runs its own event loop, in which the dialog may have been destroyed.
    if (!self)
        return;
    // SetBusy(false) switched the button on again; it goes off here so that the same form cannot
    // request a second account.
    AdvGlowButton1->setEnabled(false);
    done(QDialog::Accepted);
}
