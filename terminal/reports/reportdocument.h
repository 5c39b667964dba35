#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QImage;
class QPainter;

enum class TReportRowKind { Title, Header, Data, Footer, PageFooter };

// One text placed on a page, in millimetres from the page's top left corner.
struct TReportCell
{
    QRectF Rect;
    QString Text;
    double FontSize = 9;  // points
    bool Bold = false;
    int Align = 0;        // Qt::Alignment bits
    bool WordWrap = false;
    int Frame = 0;        // TReportFrame bits
};

// One printed band: a list row, a header, a footer, the title or a page footer.
struct TReportRow
{
    TReportRowKind Kind = TReportRowKind::Data;
    QString Band;
    double Top = 0;
    double Height = 0;
    std::vector<TReportCell> Cells;
};

struct TReportPage
{
    std::vector<TReportRow> Rows;
};

// A prepared report: pages of placed texts. A printer, the preview and the exporters draw or
// read it; it holds no reference to the data sets it came from.
class TReportDocument final
{
public:
    QSizeF PageSize{210, 297};  // millimetres
    std::vector<TReportPage> Pages;

    int PageCount() const { return int(Pages.size()); }

    // Draws a page into Target (device pixels of the painter), scaled to fill it.
    void DrawPage(QPainter &Painter, int Page, const QRectF &Target) const;
    // A page as a white image at Dpi dots per inch.
    QImage RenderPage(int Page, double Dpi) const;

    // The page's texts by line, for the exports that have no positions: cells of a row that
    // share a top edge form one line, ordered left to right; lines in page order.
    std::vector<std::vector<const TReportCell *>> PageLines(int Page) const;
};
