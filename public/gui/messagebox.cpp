#include "public/gui/messagebox.h"

#include <QMessageBox>
#include <QPointer>

namespace {

// Runs a box modally. Its owner may be deleted while the box's loop runs (a push, a timer):
// the owner then deletes the box with its other children, so the box is watched rather than
// owned here, and freed only when it is still there afterwards.
int ExecBox(std::unique_ptr<QMessageBox> made)
{
    QPointer<QMessageBox> box(made.release());
    const int result = box->exec();
    delete box.data();
    return result;
}

} // namespace

std::unique_ptr<QMessageBox> MakeInfoBox(QWidget *owner, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("信息"), text,
                                             QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText); // the text may hold a server's or a file's words
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QMessageBox> MakeYesNoBox(QWidget *owner, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("询问"), text,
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
