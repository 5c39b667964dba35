// The broadcast viewer: which message shows, which buttons are on, and how the text is split.
#include "public/gbktext.h"
#include "terminal/core/records/mails.h"
#include "terminal/windows/account/frmbroadcastdlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Fills a message list by hand and reads back what the broadcast viewer shows of it. The viewer
// works on the list through a pointer: ShowMails opens it at the newest message, the two buttons
// step through the list, and Refresh brings the fields and buttons in line with the current index.
// The list must be set before ShowMails, and it may grow while the viewer is open.
class Broadcast : public ::testing::Test
{
protected:
    void addMail(const QString &subject, const QString &content = QStringLiteral("text"))
    {
        TMailItem *m = mails.Add();
        // Messages hold GBK bytes, so the texts are converted here and the viewer has to decode
        // them.
        m->subject = ToGbk(subject);
        m->mailfrom = ToGbk(QStringLiteral("系统管理员"));
        m->content = ToGbk(content);
    }

    TDialogPtr<TfrmBroadcastDlg> open()
    {
        auto d = TfrmBaseDlgEx::CreateWith<TfrmBroadcastDlg>(TDlgEnv{});
        // Only a pointer is handed over, so mail added later is seen without setting it again.
        d->Mails = &mails;
        return d;
    }

    static QStringList memoLines(const TfrmBroadcastDlg &d)
    {
        QStringList lines;
        // Walks the document's text blocks, one for each line; an empty line is a block with empty
        // text and so is counted.
        for (QTextBlock b = d.Memo2->document()->begin(); b.isValid(); b = b.next())
            lines << b.text();
        return lines;
    }

    TMails mails;
};

TEST_F(Broadcast, IsAToolWindowAboveItsOwnerOnlyAndDoesNotBlock)
{
    addMail("m");
    QWidget owner;
    // Shown first, because a widget has no window handle before that, and the comparison of
    // transient parents below needs the owner's.
    owner.show();
    auto d = TfrmBaseDlgEx::CreateWith<TfrmBroadcastDlg>(TDlgEnv{}, &owner);
    d->Mails = &mails;
    d->ShowMails();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    // Transient for the main window, never on top of everything (a modal order dialog above all).
    EXPECT_FALSE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(d->windowHandle(), nullptr);
    EXPECT_EQ(d->windowHandle()->transientParent(), owner.windowHandle());
    EXPECT_TRUE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("系统广播"));
    EXPECT_TRUE(d->Memo2->isReadOnly());
    d->Button3->click();
    EXPECT_FALSE(d->isVisible());
}

TEST_F(Broadcast, OneMessageShowsWithBothButtonsOff)
{
    addMail(QStringLiteral("维护通知"));
    auto d = open();
    d->ShowMails();
    // The index counts from 0, so with one message it is at both ends of the list and neither
    // button has anywhere to go.
    EXPECT_EQ(d->MailIndex, 0);
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("维护通知"));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("系统管理员"));
    EXPECT_FALSE(d->Button1->isEnabled());
    EXPECT_FALSE(d->Button2->isEnabled());
}

TEST_F(Broadcast, StepsBackAndForthThroughThreeMessages)
{
    for (const char *s : {"first", "second", "third"})
        addMail(s);
    auto d = open();
    d->ShowMails();
    // The last message added comes first, so only the way back is open.
    EXPECT_EQ(d->Edit1->text(), "third");
    EXPECT_TRUE(d->Button1->isEnabled());
    EXPECT_FALSE(d->Button2->isEnabled());

    // (button clicked, subject shown, "<<" on, ">>" on)
    struct Step
    {
        QPushButton *button;
        const char *subject;
        bool back, forward;
    };
    // From index 2 the clicks lead to 1, 0, 1 and 2. "<<" goes off at 0 and ">>" at 2, and both
    // are on in between.
    const Step steps[] = {
        {d->Button1, "second", true, true},
        {d->Button1, "first", false, true},
        {d->Button2, "second", true, true},
        {d->Button2, "third", true, false},
    };
    for (const Step &s : steps) {
        s.button->click();
        EXPECT_EQ(d->Edit1->text(), QLatin1String(s.subject));
        EXPECT_EQ(d->Button1->isEnabled(), s.back) << s.subject;
        EXPECT_EQ(d->Button2->isEnabled(), s.forward) << s.subject;
    }
}

TEST_F(Broadcast, EachLineOfTheTextIsAMemoLine)
{
    // "\r\n" is one break: splitting at both characters would turn "a\r\nb" into three lines with
    // an empty one in the middle. Two breaks in a row do keep their empty line.
    const struct
    {
        const char *content;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\nc", {"a", "b", "c"}}, {"a\nb", {"a", "b"}},       {"a\rb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},   {"one line", {"one line"}},
    };
    for (const auto &c : cases) {
        // The list belongs to the fixture and would otherwise still hold the message of the row
        // before.
        mails.Clear();
        addMail("s", c.content);
        auto d = open();
        d->ShowMails();
        EXPECT_EQ(memoLines(*d), c.lines) << c.content;
    }
}

TEST_F(Broadcast, AMessageArrivingWhileAnOlderOneShowsJumpsToTheNewest)
{
    addMail("first");
    addMail("second");
    auto d = open();
    d->ShowMails();
    d->Button1->click();
    ASSERT_EQ(d->Edit1->text(), "first");
    // The list grows to three while the viewer stands at index 0; ShowMails must leave that place
    // and go to 2.
    addMail("third");
    d->ShowMails();
    EXPECT_EQ(d->Edit1->text(), "third");
    EXPECT_EQ(d->MailIndex, 2);
    EXPECT_FALSE(d->Button2->isEnabled());
}

TEST_F(Broadcast, WithoutAListOrWithAnIndexOutsideIttheButtonsFollowTheIndexOnly)
{
    // Created without the open helper, which would set the list; the first Refresh has to cope
    // with a null pointer.
    auto d = TfrmBaseDlgEx::CreateWith<TfrmBroadcastDlg>(TDlgEnv{});
    d->Refresh();
    EXPECT_FALSE(d->Button1->isEnabled());
    EXPECT_FALSE(d->Button2->isEnabled());
    d->Mails = &mails;
    d->Refresh(); // an empty list: index -1, nothing shown
    // -1 means no message; both buttons must stay off, as there is nothing to step to.
    EXPECT_EQ(d->MailIndex, -1);
    EXPECT_TRUE(d->Edit1->text().isEmpty());
    EXPECT_FALSE(d->Button1->isEnabled());
    EXPECT_FALSE(d->Button2->isEnabled());
}

} // namespace
