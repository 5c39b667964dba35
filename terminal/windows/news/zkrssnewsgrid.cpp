#include "terminal/windows/news/zkrssnewsgrid.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/news/formnewsdetail.h"
#include "terminal/windows/news/newsformat.h"

#include <QFont>
#include <QPainter>

#include <exception>

namespace {

struct ColumnDef
{
    const char16_t *title;
    int width;
};
// The time and its mark need more than the design's 100 pixels at the grid's fonts: the time
// column takes 20 from the title, and the grid keeps its width of 502.
const ColumnDef kColumns[TZKRSSNewsGrid::ColumnCount] = {{u"时间", 120}, {u"标题", 380}};

} // namespace

TZKRSSNewsModel::~TZKRSSNewsModel() = default;

QString TZKRSSNewsModel::ValueText(int, int, double Value) const
{
    // The figure came from a whole number of seconds: it converts back exactly.
    return NewsTimeText(static_cast<int64_t>(Value));
}

int TZKRSSNewsModel::ValueChars(int, int, double) const
{
    return 16; // "yyyy.mm.dd hh:nn"
}

TZKRSSNewsGrid::TZKRSSNewsGrid(QWidget *Owner, const TMarketGetThread::TSettings &Settings)
    : TZKColGrid(std::make_unique<TZKRSSNewsModel>(), Owner)
    , m_news(static_cast<TZKRSSNewsModel *>(GridModel()))
    , m_newsPicture(NewsPicture())
    , m_worker(new TMarketGetThread(Settings))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetDataColCount(ColumnCount);
    TGridBands bands = Bands();
    bands.Active = true;
    SetBands(bands);
    for (int c = 0; c < ColumnCount; ++c) {
        SetColumnWidth(c, kColumns[c].width);
        SetColumnAlignment(c, Qt::AlignLeft, Qt::AlignHCenter);
        SetColumnHeader(c, QString::fromUtf16(kColumns[c].title));
    }
    resize(502, height());
    // A grid wider than its columns shares the room out, so a wide main window shows whole times.
    SetStretchColumns(true);
    m_thread.setObjectName(QStringLiteral("news"));
    // Results arrive as queued calls on the GUI thread; the worker never waits for them.
    connect(m_worker, &TMarketGetThread::Fetched, this, &TZKRSSNewsGrid::Publish, Qt::QueuedConnection);
    connect(
        m_worker, &TMarketGetThread::FetchFailed, this,
        [this](const QString &Reason) {
            LogFmt("News: %s", Reason);
            emit NewsFailed(Reason);
        },
        Qt::QueuedConnection);
}

TZKRSSNewsGrid::~TZKRSSNewsGrid()
{
    StopRefreshThread();
    delete m_detailForm.data();
}

void TZKRSSNewsGrid::StopRefreshThread()
{
    if (!m_worker)
        return;
    if (m_thread.isRunning()) {
        // The worker aborts its download and ends the thread's loop; it never waits for this
        // thread, so waiting for it here cannot deadlock.
        QMetaObject::invokeMethod(m_worker, &TMarketGetThread::Stop, Qt::QueuedConnection);
        m_thread.wait();
    }
    delete m_worker;
    m_worker = nullptr;
}

QPixmap TZKRSSNewsGrid::NewsPicture()
{
    // A small red tag with "NEWS" in white.
    const int w = 25, h = 11;
    QPixmap picture(w, h);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0x1E, 0x1E));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("NEWS"));
    return picture;
}

void TZKRSSNewsGrid::SetFeedURL(const QString &URL)
{
    m_feedURL = URL;
    if (m_worker)
        m_worker->SetFeedURL(URL);
}

void TZKRSSNewsGrid::SetActive(bool Active)
{
    if (!m_worker)
        return;
    if (Active) {
        if (m_active)
            return;
        m_active = true;
        m_worker->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_worker, &TMarketGetThread::Start, Qt::QueuedConnection);
    } else if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(m_worker, &TMarketGetThread::Abort, Qt::QueuedConnection);
    }
}

void TZKRSSNewsGrid::Publish(const TNewsItems &Items)
{
    m_items = Items;
    {
        TZKColGridModel::TRebuild rebuild(*m_news);
        m_news->ClearData();
        m_news->SetDataRowCount(int(m_items.size()));
        for (int i = 0; i < int(m_items.size()); ++i) {
            const TNewsItem &item = m_items[i];
            int64_t unix = 0;
            if (ParseNewsDate(item.PubDate, unix))
                m_news->SetDataValue(colTime, i, double(unix));
            else
                m_news->SetDataCell(colTime, i, QString()); // a time that cannot be read shows none
            m_news->SetCellPicture(colTime, i, m_newsPicture, TCellPicturePos::BeforeText);
            m_news->SetDataCell(colTitle, i, NewsTitleLine(StripAgencyPrefix(item.Title)));
        }
    }
    emit NewsPublished(int(m_items.size()));
}

void TZKRSSNewsGrid::ShowDetail(int Row)
{
    if (Row < 0 || Row >= int(m_items.size()))
        return;
    try {
        if (!m_detailForm) {
            m_detailForm = new TFormNewsDetail(this);
            if (SYSResources())
                TCaptionAdapter::Apply(*SYSResources(), m_detailForm);
        }
        QString time, title;
        GetDataCell(colTime, Row, time);
        GetDataCell(colTitle, Row, title);
        m_detailForm->ShowNews(time, title, m_items[Row].Description);
    } catch (const std::exception &e) {
        LogFmt("News: the article of row %d cannot be shown: %s", Row, e.what());
    }
}

void TZKRSSNewsGrid::DataCellDblClick(int DataRow, int)
{
    ShowDetail(DataRow);
}

void TZKRSSNewsGrid::ApplyStandardLook()
{
    TZKColGrid::ApplyStandardLook();
    // A smaller font keeps the whole time and its mark within the column.
    GridModel()->UpdateColumn(colTime, [](TGridColumnItemEx &c) { c.Font = GridFont(QStringLiteral("宋体"), 8); });
}

void TZKRSSNewsGrid::ApplyTitles()
{
    for (int i = 0; i < ColumnCount; ++i) {
        const QByteArray title = GetClassResText(GridTitleKey(i), ToGbk(QString::fromUtf16(kColumns[i].title)));
        SetColumnHeader(i, FromGbk(title));
        SetColumnAlignment(i, Qt::AlignLeft, Qt::AlignHCenter);
    }
}
