// Hostile texts from the feed, the distribution file and the server through every window that
// shows such text: nothing they name is opened (a named pipe would block whoever opens it; the
// watch releases and counts), deep markup neither hangs nor crashes, and the words around the
// hostile part stay readable.
#include "public/gbktext.h"
#include "public/gui/messagebox.h"
#include "public/softdistribution.h"
#include "public/textbreaks.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/mails.h"
#include "terminal/windows/account/frmabout.h"
#include "terminal/windows/account/frmbroadcastdlg.h"
#include "terminal/windows/base/articlemarkup.h"
#include "terminal/windows/base/designwidgets.h"
#include "terminal/windows/base/offlinetextbrowser.h"
#include "terminal/windows/news/formnewsdetail.h"
#include "terminal/windows/news/newsformat.h"
#include "terminal/windows/news/zkrssnewsgrid.h"
#include "tests/support/fifowatch.h"
#include "tests/support/tempdir.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

using vlmtest::FifoWatch;
using vlmtest::ScratchDir;

namespace {

struct Hostile
{
    QString name;
    QString text;
    QStringList readable; // words that must still be shown; capped one-line fields keep the first
};

QString repeated(const QString &part, int n)
{
    return part.repeated(n);
}

// Every picture, style and link names the pipe (by path, address or a name relative to the
// working folder, which the test sets to the scratch folder).
QList<Hostile> HostileTexts(const QString &pipe, const QString &relative)
{
    const QStringList both{QStringLiteral("before"), QStringLiteral("after")};
    const QString img = QStringLiteral("<img src=\"%1\">");
    return {
        {"picture by absolute path", "before" + img.arg(pipe) + "after", both},
        {"picture by file address", "before" + img.arg("file://" + pipe) + "after", both},
        {"picture by resource address", "before" + img.arg("qrc:" + pipe) + img.arg(":" + pipe) + "after", both},
        {"picture by relative name", "before" + img.arg(relative) + "after", both},
        {"4,000 pictures", "before" + repeated(img.arg(pipe), 4000) + "after", both},
        {"style sheet link", "<link rel=\"stylesheet\" href=\"" + pipe + "\">before after", both},
        {"style addresses",
         "<body background=\"" + pipe + "\"><p style=\"background-image:url(" + pipe
             + ")\">before</p><table background=\"" + pipe + "\"><tr><td>after</td></tr></table>",
         both},
        {"style element",
         "<style>@import url(\"" + pipe + "\"); p { background: url(" + pipe + ") }</style>before after", both},
        {"script link", "<a href=\"javascript:alert(1)\">before</a> after", both},
        {"24 nested tables", "before" + repeated("<table><tr><td>", 24) + "after" + repeated("</td></tr></table>", 24),
         both},
        {"3,000 nested tables", "before" + repeated("<table><tr><td>", 3000) + "after", both},
        {"right-to-left override", QStringLiteral("before\u202E after"), both},
        {"20,000-character title", "before" + QString(20000, u'x') + "after", {QStringLiteral("before")}},
    };
}

// Sets the working folder for the life of the object.
class WorkingFolder final
{
public:
    explicit WorkingFolder(const QString &path) : m_old(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

int DeepestTable(QTextFrame *frame, int depth = 0)
{
    int deepest = depth;
    for (QTextFrame *child : frame->childFrames())
        deepest = qMax(deepest, DeepestTable(child, depth + (qobject_cast<QTextTable *>(child) ? 1 : 0)));
    return deepest;
}

// What a window shows, once laid out and painted: whole texts, and one-line fields that may be
// capped (titles, a mail's subject), of which the start must show.
struct Shown
{
    QStringList whole;
    QStringList heads;
};

// A window fed with a hostile text by its own path.
using TShow = std::function<Shown(const QString &Text)>;

struct Window
{
    const char *name;
    TShow show;
};

class OutsideText : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(pipe.made()); }

    // Through the feed: the grid's title cell, then a double click opens the article window.
    Shown ShowNews(const QString &text)
    {
        TZKRSSNewsGrid grid;
        grid.SetSYSResources(&res);
        grid.resize(502, 200);
        grid.Publish({TNewsItem{text, QStringLiteral("March 5, 2012 14:30:00"), text}});
        grid.show();
        gridtest::DoubleClick(grid, grid.visualRect(grid.model()->index(0, TZKRSSNewsGrid::colTitle)).center());
        TFormNewsDetail *detail = grid.DetailForm();
        if (!detail || !detail->isVisible()) {
            ADD_FAILURE() << "the article window did not open";
            return {};
        }
        detail->grab();
        QString title;
        grid.GetDataCell(TZKRSSNewsGrid::colTitle, 0, title);
        EXPECT_LE(title.size(), MaxNewsTitleChars);
        EXPECT_FALSE(title.contains(QChar(0x202E)));
        EXPECT_FALSE(detail->Label1->text().contains(QChar(0x202E)));
        EXPECT_LE(DeepestTable(detail->Viewer->document()->rootFrame()), 1);
        return {{detail->Viewer->toPlainText()}, {title, detail->Label1->text()}};
    }

    // Through the distribution file: the about box's names and its statement.
    static Shown ShowAbout(const QString &text)
    {
        TSoftDistribution dist;
        dist.SoftName = ToGbk(text);
        dist.CompShortName = ToGbk(text);
        dist.SoftStatement = ToGbk("<p>" + text + "</p>");
        TfrmAbout about;
        about.FillAbout(dist);
        about.show();
        about.grab();
        EXPECT_LE(DeepestTable(about.txtStatement->document()->rootFrame()), 1);
        return {{about.lblSoftName->text(), about.lblCompName->text(), about.txtStatement->toPlainText()}, {}};
    }

    // Through the server: a broadcast mail's subject, sender and text.
    static Shown ShowMail(const QString &text)
    {
        TMails mails;
        TMailItem *m = mails.Add();
        m->subject = ToGbk(text);
        m->mailfrom = ToGbk(text);
        m->content = ToGbk(text);
        auto d = TfrmBaseDlgEx::CreateWith<TfrmBroadcastDlg>(TDlgEnv{});
        d->Mails = &mails;
        d->ShowMails();
        d->grab();
        return {{d->Memo2->toPlainText()}, {d->Edit1->text(), d->Edit2->text()}};
    }

    // A server's error text in the information box, and a window label given a value.
    static Shown ShowBoxAndLabel(const QString &text)
    {
        auto box = MakeInfoBox(nullptr, text);
        box->show();
        box->grab();
        QWidget owner;
        QLabel *label = DesignWidgets::Label(&owner, "lblValue", text, QRect(0, 0, 300, 20));
        owner.show();
        owner.grab();
        return {{box->text(), label->text()}, {}};
    }

    ScratchDir scratch;
    FifoWatch pipe{scratch.file(QStringLiteral("picture.png"))};
    TSYSResources res;
};

// The watch sees what Qt's own text document does with a picture it cannot get: it opens the
// named file. Without this the table below could pass with a blind watch.
TEST_F(OutsideText, TheWatchSeesAnOpenedPipe)
{
    QTextDocument plain;
    plain.setHtml("<img src=\"" + pipe.path() + "\">");
    plain.documentLayout()->documentSize(); // lays the picture out, which loads it
    QCoreApplication::processEvents();
    EXPECT_GT(pipe.opened(), 0);
}

// The closed document on its own, given the markup unreduced: no picture, style sheet or
// background is read. (Deep tables are left to the reduction: Qt lays them out recursively.)
TEST_F(OutsideText, TheClosedDocumentOpensNothingEvenWithUnreducedMarkup)
{
    const WorkingFolder folder(scratch.path());
    for (const Hostile &h : HostileTexts(pipe.path(), QStringLiteral("picture.png"))) {
        if (h.name.contains(QLatin1String("nested")))
            continue;
        SCOPED_TRACE(h.name.toStdString());
        TOfflineTextBrowser view;
        view.resize(400, 300);
        view.setHtml(h.text);
        view.show();
        view.grab();
        QCoreApplication::processEvents();
        EXPECT_EQ(pipe.opened(), 0);
    }
}

// The article window keeps its title to one capped line whoever calls it.
TEST_F(OutsideText, TheArticleWindowShowsATitleAsOneCappedLine)
{
    TFormNewsDetail detail;
    const QString title = QStringLiteral("before\u202E\nafter") + QString(20000, u'x');
    detail.ShowNews(QStringLiteral("2012.03.05 14:30"), title, QStringLiteral("<p>text</p>"));
    const QString shown = detail.Label1->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("2012.03.05 14:30  before after"))) << shown.left(60).toStdString();
    EXPECT_FALSE(shown.contains(QChar(0x202E)));
    EXPECT_LE(shown.size(), 16 + 2 + MaxNewsTitleChars);
}

TEST_F(OutsideText, NoWindowOpensWhatAHostileTextNamesAndTheTextStaysReadable)
{
    const WorkingFolder folder(scratch.path());
    const Window windows[] = {
        {"news", [this](const QString &t) { return ShowNews(t); }},
        {"about", [](const QString &t) { return ShowAbout(t); }},
        {"broadcast", [](const QString &t) { return ShowMail(t); }},
        {"message box and label", [](const QString &t) { return ShowBoxAndLabel(t); }},
    };
    for (const Hostile &h : HostileTexts(pipe.path(), QStringLiteral("picture.png"))) {
        for (const Window &w : windows) {
            SCOPED_TRACE(h.name.toStdString() + " / " + w.name);
            const Shown shown = w.show(h.text);
            QCoreApplication::processEvents();
            EXPECT_EQ(pipe.opened(), 0);
            for (const QString &s : shown.whole)
                for (const QString &word : h.readable)
                    EXPECT_TRUE(s.contains(word)) << s.left(200).toStdString();
            for (const QString &s : shown.heads)
                EXPECT_TRUE(s.contains(h.readable.first())) << s.left(200).toStdString();
        }
    }
}

// The longest stretch of a shown text without a break opportunity (a space or a zero-width
// space), which is what the line breaker's cost grows with.
qsizetype LongestUnbrokenRun(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c.unicode() == ZeroWidthSpace)
            run = 0;
        else
            longest = std::max(longest, ++run);
    }
    return longest;
}

// Long unbroken runs from outside: the article window and the broadcast viewer lay them out with
// break opportunities (so in a time their length bounds), keep every character of the capped
// text, and keep their width.
TEST_F(OutsideText, LongRunsAreBrokenAndNoWindowGrows)
{
    const QString run(256 * 1024, u'x');
    {
        TFormNewsDetail detail;
        detail.resize(600, 400);
        detail.show();
        const int width = detail.width();
        detail.ShowNews(QStringLiteral("2012.03.05 14:30"), QStringLiteral("title"),
                        QStringLiteral("<p>head ") + run + QStringLiteral("<b>") + run.left(300)
                            + QStringLiteral("</b>&amp;") + run.left(300) + QStringLiteral("</p>"));
        detail.grab();
        const QString shown = detail.Viewer->toPlainText();
        EXPECT_LE(LongestUnbrokenRun(shown), MaxUnbrokenRun) << "markup and entities do not end a run";
        EXPECT_EQ(QString(shown).remove(QChar(ZeroWidthSpace)).count(u'x'), MaxArticleChars - 8)
            << "only the cap cuts the text";
        EXPECT_EQ(detail.width(), width);
    }
    {
        // One line of 300,000 characters and then more: capped, with a note from the text table.
        TSYSResources table;
        table.AddResource(QByteArray(), "MailCut", "[cut]", true);
        TDlgEnv env;
        env.Resources = &table;
        TMails mails;
        TMailItem *m = mails.Add();
        m->subject = ToGbk(run);
        m->mailfrom = ToGbk(run);
        m->content = "first line\r\n" + QByteArray(300000, 'y') + "\r\nlast line";
        auto d = TfrmBaseDlgEx::CreateWith<TfrmBroadcastDlg>(env);
        d->Mails = &mails;
        d->show();
        const int width = d->width();
        d->ShowMails();
        d->grab();
        const QString shown = d->Memo2->toPlainText();
        EXPECT_LE(LongestUnbrokenRun(shown), MaxUnbrokenRun);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("first line\n")));
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\n[cut]"))) << shown.right(40).toStdString();
        EXPECT_EQ(QString(shown).remove(QChar(ZeroWidthSpace)).count(u'y'), TfrmBroadcastDlg::MaxMailChars - 12);
        EXPECT_FALSE(shown.contains(QStringLiteral("last line")));
        EXPECT_EQ(d->width(), width);

        // A mail under the cap is shown whole, without the note.
        m->content = QByteArray(1000, 'z');
        d->ShowMail(0);
        EXPECT_EQ(d->Memo2->toPlainText().remove(QChar(ZeroWidthSpace)), QString(1000, u'z'));
    }
}

// A run far longer than a paragraph opens with only what the view shows laid out (the article
// view lays out the rest in steps from the event loop, the memo when it is scrolled to); a copy
// gives the text as it was sent, without the zero-width spaces, and words keep one paragraph.
TEST_F(OutsideText, ALongRunOpensWithWhatIsShownAndCopiesAsSent)
{
    const QString run(256 * 1024, u'x');
    const QString url = QStringLiteral("http://127.0.0.1/") + QString(300, u'u');
    const auto laidOut = [](const QTextBlock &b) { return b.layout() && b.layout()->lineCount() > 0; };
    {
        TFormNewsDetail detail;
        detail.resize(600, 400);
        detail.show();
        detail.ShowNews(QStringLiteral("2012.03.05 14:30"), QStringLiteral("title"),
                        QStringLiteral("<p>") + run + QStringLiteral("</p>"));
        detail.grab();
        QTextDocument *doc = detail.Viewer->document();
        EXPECT_GE(doc->blockCount(), run.size() / MaxRunInOneBlock) << "the run is cut into paragraphs";
        EXPECT_TRUE(laidOut(doc->firstBlock()));
        EXPECT_FALSE(laidOut(doc->lastBlock())) << "the end is laid out later, not while opening";
        QElapsedTimer waited;
        waited.start();
        while (!laidOut(doc->lastBlock()) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(laidOut(doc->lastBlock())) << "the event loop lays out the rest";

        const QString words = QStringLiteral("Dollar index edges higher, bonds steady. ").repeated(200);
        detail.ShowNews(QStringLiteral("2012.03.05 14:30"), QStringLiteral("title"),
                        QStringLiteral("<p>") + words + url + QStringLiteral("</p>"));
        EXPECT_EQ(doc->blockCount(), 1) << "text with spaces keeps its one paragraph";
        detail.Viewer->selectAll();
        detail.Viewer->copy();
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->text(), (words + url).trimmed());
        EXPECT_FALSE(copied->html().contains(QChar(ZeroWidthSpace)));
    }
    {
        TOutsideTextMemo memo;
        memo.resize(400, 220);
        memo.show();
        memo.ShowText(run);
        memo.grab();
        QTextDocument *doc = memo.document();
        EXPECT_EQ(doc->blockCount(), run.size() / MaxRunInOneBlock);
        EXPECT_TRUE(laidOut(doc->firstBlock()));
        // (The memo lays out the last page too, for its scroll range.)
        EXPECT_FALSE(laidOut(doc->findBlockByNumber(doc->blockCount() / 2))) << "only what is shown is laid out";

        memo.ShowText(QStringLiteral("see ") + url + QStringLiteral(" now"));
        EXPECT_EQ(doc->blockCount(), 1);
        memo.selectAll();
        memo.copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("see ") + url + QStringLiteral(" now"));
    }
}

} // namespace
