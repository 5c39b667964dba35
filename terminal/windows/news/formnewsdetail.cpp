/*
 * Builds one article window and refills it for each article. The constructor puts a title bar
 * above a viewer whose double click closes the window. ShowNews sets the texts, centres the window
 * if it is hidden, ties it to the owner's window, shows it, and brings it to the front unless a
 * modal dialog is active.
 */
#include "terminal/windows/news/formnewsdetail.h"

#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/offlinetextbrowser.h"
#include "terminal/windows/news/newsformat.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

TFormNewsDetail::TFormNewsDetail(QWidget *Owner)
    : QWidget(Owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormNewsDetail"));
    setWindowTitle(QStringLiteral("市场新闻"));
    resize(662, 488);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // A child widget does not paint its palette's window colour by itself; without this the white
    // set below would not show.
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(10, 8, 10, 8);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The label would otherwise guess the format, and a title that holds markup would be rendered
    // as rich text.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(DesignFont(QStringLiteral("宋体"), 13, true));
    // One line: a title as long as the window is clipped instead of widening it.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(Label1);
    layout->addWidget(Panel1);

    Viewer = new TOfflineTextBrowser(this);
    Viewer->setObjectName(QStringLiteral("HtmlViewer"));
    Viewer->setFrameShape(QFrame::NoFrame);
    Viewer->setStyleSheet(QStringLiteral("QTextBrowser { border: none; background: white; }"));
    QFont font = Viewer->font();
    font.setPointSize(10);
    Viewer->setFont(font);
    Viewer->document()->setDefaultFont(font);
    QPalette page = Viewer->palette();
    page.setColor(QPalette::Base, Qt::white);
    Viewer->setPalette(page);
    layout->addWidget(Viewer, 1);

    // close() only hides the window, as delete-on-close is not set here, so ShowNews can show the
    // same object again.
    connect(Viewer, &TOfflineTextBrowser::DoubleClicked, this, &QWidget::close);
}

void TFormNewsDetail::ShowNews(const QString &Time, const QString &Title, const QString &Html)
{
    // Both parts pass through NewsTitleLine, so line breaks in them cannot make the bar taller.
    Label1->setText(QStringLiteral("%1  %2").arg(NewsTitleLine(Time), NewsTitleLine(Title)));
    Viewer->ShowArticle(Html);
    // A window that is already open stays where the user moved it.
    if (!isVisible()) {
        // Centred on the main window.
        if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
            QRect r = geometry();
            r.moveCenter(owner->geometry().center());
            move(r.topLeft());
        }
    }
    // Transient for the main window: above it, so that the next article shown here is seen.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // A window that was never shown has no windowHandle() yet; create() makes the native
        // window, so the transient parent is set before show().
        create();
        if (windowHandle() && owner->windowHandle())
            windowHandle()->setTransientParent(owner->windowHandle());
    }
    show();
    // Never above a modal dialog that runs meanwhile.
    if (!QApplication::activeModalWidget()) {
        raise();
        activateWindow();
    }
}
