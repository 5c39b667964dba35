#include "public/gui/messagebox.h"
#include "public/gui/openurl.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(MessageBoxes, InfoBoxHasItsCaptionIconAndOkButton)
{
    QWidget owner;
    const auto box = MakeInfoBox(&owner, QStringLiteral("保存成功"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("信息"));
    EXPECT_EQ(box->text(), QStringLiteral("保存成功"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box->parentWidget(), &owner);
}

TEST(MessageBoxes, QuestionBoxHasYesAndNo)
{
    const auto box = MakeYesNoBox(nullptr, QStringLiteral("确定退出吗?"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("询问"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);

    // Clicking a button of the shown box gives the answer that AskYesNo turns into its result.
    box->show();
    box->button(QMessageBox::No)->click();
    EXPECT_EQ(box->result(), QMessageBox::No);
}

} // namespace
