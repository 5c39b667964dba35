#include "public/gui/messagebox.h"
#include "public/gui/apptitle.h"

#include <QMessageBox>

namespace {

// Runs a box modally. Its owner may be deleted while the box's loop runs (a push, a timer) and
// take the box with it; the holder then frees nothing.
int ExecBox(TDialogPtr<QMessageBox> box)
{
    return box->exec();
}

} // namespace

TDialogPtr<QMessageBox> MakeInfoBox(QWidget *owner, const QString &text)
{
    auto box = MakeDialog<QMessageBox>(QMessageBox::Information, QStringLiteral("信息"), text, QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText); // the text may hold a server's or a file's words
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

TDialogPtr<QMessageBox> MakeYesNoBox(QWidget *owner, const QString &text)
{
    auto box = MakeDialog<QMessageBox>(QMessageBox::Question, QStringLiteral("询问"), text,
                                       QMessageBox::Yes | QMessageBox::No, owner);
    box->setTextFormat(Qt::PlainText); // the question may name a product from the server
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

void ShowInfoBox(QWidget *owner, const QString &text)
{
    ExecBox(MakeInfoBox(owner, text));
}

bool AskYesNo(QWidget *owner, const QString &text)
{
    return ExecBox(MakeYesNoBox(owner, text)) == QMessageBox::Yes;
}

void ShowInfoBox(QWidget *owner, const QString &title, const QString &text)
{
    TDialogPtr<QMessageBox> box = MakeInfoBox(owner, text);
    if (!title.isEmpty())
        box->setWindowTitle(title);
    ExecBox(std::move(box));
}

bool AskYesNo(QWidget *owner, const QString &title, const QString &text)
{
    TDialogPtr<QMessageBox> box = MakeYesNoBox(owner, text);
    if (!title.isEmpty())
        box->setWindowTitle(title);
    return ExecBox(std::move(box)) == QMessageBox::Yes;
}

TDialogPtr<QMessageBox> MakeErrorBox(QWidget *owner, const QString &text)
{
    auto box = MakeDialog<QMessageBox>(QMessageBox::Critical, AppTitle(), text, QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText); // the reason may quote a file's or a server's words
    return box;
}

void ShowErrorBox(QWidget *owner, const QString &text)
{
    ExecBox(MakeErrorBox(owner, text));
}
