#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QImage;
class QPainter;

enum class TReportRowKind { Title, Header, Data, Footer, PageFooter };

// One text placed on a page, in millimetres from the page's top left corner.
struct TReportCell
{
    QRectF Rect;
    QString Text;
    double FontSize = 9; // points
    bool Bold = false;
    int Align = 0; // Qt::Alignment bits
    bool WordWrap = false;
    int Frame = 0; // TReportFrame bits
};

// How a cell's text is drawn: the whole text at the cell's size when it fits the box; else the
// whole text at a smaller size, down to ReportMinFontSize; only below that is it cut, with a
// visible mark: a number turns into "#" signs across the box (never a number missing its
// leading digits), other text ends in "…". Word-wrapped cells keep their size.
inline constexpr double ReportMinFontSize = 6; // points
struct TReportCellFit
{
    QString Text;
    double FontSize = 9; // points
    bool Cut = false;
};
TReportCellFit FitReportCell(const TReportCell &Cell);
// The families of the report font, in order: the sans serif face, then the first installed
// Chinese face that has a bold of its own (none: the system's fallback serves Chinese).
QStringList ReportFontFamilies();
// The width in millimetres of Text in the report font at Points.
double ReportTextWidth(const QString &Text, double Points, bool Bold);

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
    QSizeF PageSize{210, 297}; // millimetres
    std::vector<TReportPage> Pages;
    // Not empty when the engine refused to lay the report out (a template or data beyond its
    // bounds): why, for the log; the one page then says so to the reader.
    QString Refusal;

    int PageCount() const { return int(Pages.size()); }

    // Draws a page into Target (device pixels of the painter), scaled to fill it.
    void DrawPage(QPainter &Painter, int Page, const QRectF &Target) const;
    // A page as a white image at Dpi dots per inch.
    QImage RenderPage(int Page, double Dpi) const;

    // The page's texts by line, for the exports that have no positions: cells of a row that
    // share a top edge form one line, ordered left to right; lines in page order.
    std::vector<std::vector<const TReportCell *>> PageLines(int Page) const;
};
