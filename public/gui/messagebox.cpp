#include "public/gui/messagebox.h"

#include <QMessageBox>

std::unique_ptr<QMessageBox> MakeInfoBox(QWidget *owner, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("信息"), text,
                                             QMessageBox::Ok, owner);
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QMessageBox> MakeYesNoBox(QWidget *owner, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("询问"), text,
                                             QMessageBox::Yes | QMessageBox::No, owner);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

void ShowInfoBox(QWidget *owner, const QString &text)
{
    MakeInfoBox(owner, text)->exec();
}

bool AskYesNo(QWidget *owner, const QString &text)
{
    return MakeYesNoBox(owner, text)->exec() == QMessageBox::Yes;
}
