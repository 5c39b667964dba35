#pragma once

#include "terminal/windows/grids/zkcolgrid.h"
#include "terminal/windows/news/marketgetthread.h"
#include "terminal/windows/news/rssfeed.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QThread>

class TFormNewsDetail;

// The news grid's cells: the time of an item as a figure (Unix seconds as the feed writes them,
// the raw-value role, so the items sort by time) read as "yyyy.mm.dd hh:nn" when painted; a
// time that cannot be read is an empty text. The title is a text.
class TZKRSSNewsModel final : public TZKColGridModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKRSSNewsModel)

public:
    using TZKColGridModel::TZKColGridModel;
    ~TZKRSSNewsModel() override;

protected:
    QString ValueText(int DataCol, int DataRow, double Value) const override;
    int ValueChars(int DataCol, int DataRow, double Value) const override;
};

// The market news of the main window: time and title of every item of the news feed, in feed
// order; a double click on a title opens the article. The feed is fetched by a worker on a
// thread of its own (TMarketGetThread) once SetActive(true) is called, then about every 15
// minutes; each good result replaces the rows, a failed fetch leaves them as they are.
//
//     NewsGrid = new TZKRSSNewsGrid(tblsNew);
//     NewsGrid->SetSYSResources(&AppDM->Resources());
//     NewsGrid->ApplyTitles();
//     NewsGrid->ApplyStandardLook();
//     NewsGrid->SetFeedURL(NewsFeedURL(ReadNewsHost(GetAppFolder()), resources.GetLanguage()));
//     NewsGrid->ServerTimeZone = sysParams.GetServerTimeZone();
//     ...  (the start-up timer) NewsGrid->SetActive(true);
//
// The grid keeps the items of the last publish as its own copy: an article is read from there,
// never from a download the worker may be filling. Destroying the grid aborts a running
// download and ends the worker's thread without waiting for anything but the abort.
class TZKRSSNewsGrid final : public TZKColGrid
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKRSSNewsGrid)

public:
    enum TColumn { colTime, colTitle, ColumnCount };

    explicit TZKRSSNewsGrid(QWidget *Owner = nullptr,
                            const TMarketGetThread::TSettings &Settings = TMarketGetThread::TSettings());
    ~TZKRSSNewsGrid() override;

    // The feed's address; empty: nothing is fetched.
    QString FeedURL() const { return m_feedURL; }
    void SetFeedURL(const QString &URL);
    // Kept for the owner; the news shows times as the feed writes them.
    int ServerTimeZone = 8;

    // True starts the fetching (once; later calls change nothing); false aborts a running
    // download (the next one follows on schedule).
    void SetActive(bool Active);
    // Opens the article of data row Row (nothing for a row outside the items).
    void ShowDetail(int Row);

    // The rows from Items, in their order; Items becomes the grid's copy.
    void Publish(const TNewsItems &Items);
    const TNewsItems &Items() const { return m_items; }

    TMarketGetThread *RefreshThread() const { return m_worker; }
    TFormNewsDetail *DetailForm() const { return m_detailForm; }
    TZKRSSNewsModel *NewsModel() const { return m_news; }
    // The "NEWS" mark of the time cells.
    static QPixmap NewsPicture();

    void DataCellDblClick(int DataRow, int DataCol) override;
    void ApplyTitles() override;
    void ApplyStandardLook() override;

signals:
    // After a publish, and after a fetch that failed (Reason).
    void NewsPublished(int Count);
    void NewsFailed(const QString &Reason);

private:
    void StopRefreshThread();

    TZKRSSNewsModel *m_news;
    QString m_feedURL;
    TNewsItems m_items;
    QPixmap m_newsPicture;
    QThread m_thread;
    TMarketGetThread *m_worker; // on m_thread once active; deleted by the grid
    bool m_active = false;
    QPointer<TFormNewsDetail> m_detailForm;
};
