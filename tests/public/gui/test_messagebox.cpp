#include "public/gui/apptitle.h"
#include "public/gui/messagebox.h"
#include "public/gui/openurl.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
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

TEST(MessageBoxes, ErrorBoxHasTheProgramsTitleAndShowsItsTextAsText)
{
    {
        SetAppTitle(QStringLiteral("演示终端"));
        QWidget owner;
        const auto box = MakeErrorBox(&owner, QStringLiteral("<b>Distribution.dst</b> is missing"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("演示终端"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), QStringLiteral("<b>Distribution.dst</b> is missing"));
        EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(box->parentWidget(), &owner);
        SetAppTitle(QString());
    }

    // Its owner goes while it is shown: the box goes with it and is not touched again.
    auto *gone = new QWidget;
    QPointer<QWidget> watched(gone);
    QTimer::singleShot(0, [gone] { delete gone; });
    ShowErrorBox(gone, QStringLiteral("x"));
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

// The owner of a shown box goes while the box's loop runs (a push closing its window): the box
// goes with it, and the helper returns without touching it again.
TEST(MessageBoxes, OwnerDeletedWhileTheBoxIsShown)
{
    for (const bool question : {false, true}) {
        auto *owner = new QWidget;
        QPointer<QWidget> watched(owner);
        QTimer::singleShot(0, [owner] { delete owner; });
        if (question)
            EXPECT_FALSE(AskYesNo(owner, QStringLiteral("确定退出吗?")));
        else
            ShowInfoBox(owner, QStringLiteral("保存成功"));
        EXPECT_TRUE(watched.isNull());
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
}

} // namespace
