#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class TOfflineTextBrowser;

// The article window of the news grid: time and title on a white bar, the article's HTML below
// it. The HTML comes from an open web address: it is shown with nothing loaded from outside and
// no script run. Made on first use and reused; closing or a double click in the article hides it.
class TFormNewsDetail final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormNewsDetail)

public:
    explicit TFormNewsDetail(QWidget *Owner = nullptr);

    // Label1 := "<Time>  <Title>", the article := Html; shows the window (not modal).
    void ShowNews(const QString &Time, const QString &Title, const QString &Html);

    QWidget *Panel1;
    QLabel *Label1;
    TOfflineTextBrowser *Viewer;
};
