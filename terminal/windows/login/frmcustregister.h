#pragma once

#include "terminal/windows/base/frmbasedlgex.h"

#include <QByteArray>

class QLabel;
class QLineEdit;
class QPushButton;
class TLoginActions;

// Opens a practice account: collects the customer's data, checks it field by field, connects
// the session to the registration server and sends the registration. The server answers with
// the new account id, which is also the account's first password.
class TfrmCustRegister final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmCustRegister)

public:
    explicit TfrmCustRegister(QWidget *parent = nullptr);

    // Shows a registration dialog over Owner modally; True when an account was opened, NewId
    // then holding its id.
    static bool ExecuteRegister(const TDlgEnv &Env, QWidget *Owner, TLoginActions &Actions, QByteArray &NewId);
    // For a caller that shows the dialog itself: the actions the submit button uses.
    void SetActions(TLoginActions *Actions) { m_actions = Actions; }
    // The id of the opened account (empty until a registration succeeded).
    QByteArray NewId() const;

    // The most characters each field takes (trimmed).
    static constexpr int NameLimit = 15, AreaLimit = 20, IdCardLimit = 18, EmailLimit = 30, AddressLimit = 100,
                         PhoneLimit = 20;
    // Texts of the text table for a refused field ("%s" the field's caption).
    static inline const QByteArray FieldCharsetKey = QByteArrayLiteral("RegistFieldCharset");
    static inline const QByteArray FieldTooLongKey = QByteArrayLiteral("RegistFieldTooLong");

    void Button1Click();
    void ResetLabelColors();
    // A registration is on its way.
    bool Busy() const { return m_busy; }

    void done(int r) override;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QPushButton *AdvGlowButton1, *AdvGlowButton2;

protected:
    void ApplyCaptions() override;

private:
    void SetBusy(bool busy);
    // A field's caption as a name in a text: "名称:" is "名称".
    static QString FieldName(const QLabel *caption);

    TLoginActions *m_actions = nullptr;
    bool m_busy = false;
    bool m_closed = false;
};
