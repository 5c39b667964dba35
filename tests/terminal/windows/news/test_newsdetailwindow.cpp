// The news article window stays above the main window it belongs to.
#include "terminal/windows/news/formnewsdetail.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

TEST(NewsDetailWindow, IsTransientForTheMainWindowOfTheGridThatOpensIt)
{
    QWidget mainWindow;
    auto *grid = new QWidget(&mainWindow); // the news grid: a child deep in the main window
    auto *layout = new QVBoxLayout(&mainWindow);
    layout->addWidget(grid);
    mainWindow.show();

    TFormNewsDetail detail(grid);
    detail.ShowNews(QStringLiteral("2026.12.17 09:30"), QStringLiteral("标题"), QStringLiteral("<p>x</p>"));
    ASSERT_TRUE(detail.isVisible());
    EXPECT_TRUE(detail.isWindow());
    EXPECT_FALSE(detail.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(detail.windowHandle(), nullptr);
    EXPECT_EQ(detail.windowHandle()->transientParent(), mainWindow.windowHandle());
}
