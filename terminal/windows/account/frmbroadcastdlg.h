#pragma once

#include "terminal/windows/base/frmbasedlgex.h"
#include "terminal/windows/base/outsidetextmemo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TMails;

// The broker's broadcast messages, one at a time, newest first, in a small window that stays on
// top and does not block the main window. The main window creates it once, hands it the
// session's mail list and calls ShowMails whenever mails arrive (and the list is not empty):
//
//     BroadcastDlg = TfrmBaseDlgEx::Create<TfrmBroadcastDlg>(this);   // owned by the window
//     BroadcastDlg->Mails = &AppDM->Mails();
//     ...
//     if (AppDM->Mails().Count() > 0) BroadcastDlg->ShowMails();
class TfrmBroadcastDlg final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmBroadcastDlg)

public:
    explicit TfrmBroadcastDlg(QWidget *parent = nullptr);

    // Characters of a message shown; the rest is replaced by a note ("MailCut").
    static constexpr qsizetype MaxMailChars = 256 * 1024;

    TMails *Mails = nullptr; // the session's mail list (not owned)
    int MailIndex = 0;       // the message shown

    // Refresh, then show the window (not modal).
    void ShowMails();
    // Jumps to the newest message.
    void Refresh();
    // Shows message Index when the list has it; the buttons follow Index in every case.
    void ShowMail(int Index);

    void Button1Click(); // "<<"
    void Button2Click(); // ">>"
    void Button3Click(); // "退出"

    QWidget *Panel1;
    QLabel *Label1, *Label2;
    QLineEdit *Edit1, *Edit2; // subject, sender
    TOutsideTextMemo *Memo2;  // the message text
    QPushButton *Button1, *Button2, *Button3;

private:
    int MailCount() const;
};
