#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <map>

class TReportDocument;

// The pages of a prepared report one below the other, as paper on a grey desk. Only the pages
// that the viewport shows are drawn, each into a picture kept for the next paints at the same
// zoom, so opening a report of hundreds of pages costs what its first page costs. At zooms where
// a page's picture would be very large, only the part in view is drawn.
//
//     TReportPageView view(document, parent);
//     view.FitToWidth();
//     view.SetCurrentPage(3);
class TReportPageView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReportPageView)

public:
    enum class TZoomMode { Custom, FitToWidth, FitInView };

    // Document outlives the view (the preview dialog owns both).
    explicit TReportPageView(const TReportDocument &Document, QWidget *Parent = nullptr);

    int PageCount() const;
    // 1-based; the page that shows most in the viewport (0 without pages).
    int CurrentPage() const { return m_current; }
    // Scrolls Page (1-based, clamped) to the top of the viewport.
    void SetCurrentPage(int Page);

    // 1 is the page at its paper size on this screen.
    double ZoomFactor() const { return m_zoom; }
    TZoomMode ZoomMode() const { return m_mode; }
    void SetZoomFactor(double Factor);
    void ZoomIn(double Step = 1.25);
    void ZoomOut(double Step = 1.25);
    void FitToWidth();
    void FitInView();

    // Where a page (0-based) lies in the viewport's coordinates at the present zoom and scroll.
    QRect PageRect(int Page) const;
    // How many page pictures (or, at high zoom, visible parts of pages) were drawn since the
    // view was created, and the size in pixels of the largest of them.
    int DrawnPages() const { return m_drawn; }
    qint64 LargestPicture() const { return m_largestPicture; }

signals:
    void CurrentPageChanged(int Page);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void wheelEvent(QWheelEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    // Pixel size of one page at zoom Factor.
    QSize pageSize(double Factor) const;
    double fitFactor(TZoomMode Mode) const;
    // Applies the zoom mode and the zoom to the scroll bars, keeping the current page in view.
    void relayout();
    void updateCurrentPage();
    const QImage &pagePicture(int Page, const QSize &Size);

    const TReportDocument &m_doc;
    TZoomMode m_mode = TZoomMode::FitToWidth;
    double m_zoom = 1;
    QSize m_page; // pixel size of a page at m_zoom
    int m_current = 0;
    bool m_settingPage = false;
    int m_drawn = 0;
    qint64 m_largestPicture = 0;
    std::map<int, QImage> m_pictures; // by page, all at m_page's size
};
