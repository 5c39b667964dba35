/*
 * Turns a laid-out report document into the bytes of a PDF, HTML, RTF, CSV, text or JPEG file and
 * saves them. HTML, RTF and CSV share one path: the column edges of every band are gathered over
 * the whole document first, then each page is split into printed lines and each line is laid into
 * the columns of its band. Plain text uses the same lines but places them by character column,
 * while PDF and JPEG rely on the document's own drawing. The lines and grids hold pointers into
 * the document, so it must stay alive and unchanged while an export runs.
 */
#include "terminal/reports/reportexport.h"

#include "public/savefile.h"
#include "terminal/reports/reportdocument.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <map>
#include <set>

#include <csetjmp>

namespace {

QString htmlEscape(const QString &s)
{
    return s.toHtmlEscaped();
}

// Quotes only a field that holds a comma, a quote or a line break; the others pass through as they
// are. The text a"b,c comes out as "a""b,c".
QString csvField(const QString &s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    // Inner quotes are doubled before the outer pair is added; in the other order the enclosing
    // quotes would be doubled too.
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString rtfText(const QString &s)
{
    QString out;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // Backslash and braces are RTF syntax, so a bare one in a text would start a control word
        // or open or close a group.
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\n') {
            // The space ends the control word and is consumed by the reader, so it adds no blank
            // to the text.
            out += QStringLiteral("\\line ");
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u < 0x20) {
            // Other control characters are dropped. A CR goes this way, so CR LF gives a single
            // \line.
            continue;
        } else if (u < 0x80) {
            out += c;
        } else {
            // RTF's \uN takes a signed 16-bit number, followed by the fallback character.
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

// Display width of a text in a fixed-width view: East Asian characters take two columns.
int columns(const QString &s)
{
    // Counts by UTF-16 unit: a character outside the basic plane is two units of one column each,
    // so it also comes to two. "A中" gives 1 + 2 = 3.
    int n = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        n += (u >= 0x1100
              && (u <= 0x115F || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                  || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                  || (u >= 0xFFE0 && u <= 0xFFE6)))
            ? 2
            : 1;
    }
    return n;
}

// Positions are compared as whole numbers so that tiny floating-point differences don't split one
// column into two: 12.30 and 12.34 both give 123. Every edge in a BandGrid is such a key, not
// millimetres.
long columnKey(double left)
{
    return std::lround(left * 10); // a tenth of a millimetre
}

// One printed line of a page: the cells of a row that share a top edge, left to right.
struct ExportLine
{
    // Borrowed from the page, as are the cells; nothing here is owned.
    const TReportRow *Row = nullptr;
    std::vector<const TReportCell *> Cells;
};

std::vector<ExportLine> exportLines(const TReportPage &page)
{
    // A row whose cells stand at tops 10.0 and 14.0 becomes two lines, the upper one first because
    // the map is ordered by key. A row without cells gives no line, so every line returned has at
    // least one cell.
    std::vector<ExportLine> lines;
    for (const TReportRow &row : page.Rows) {
        std::map<long, std::vector<const TReportCell *>> byTop;
        for (const TReportCell &c : row.Cells)
            byTop[std::lround(c.Rect.top() * 10)].push_back(&c);
        for (auto &[top, cells] : byTop) {
            // The sort is stable so that cells with the same left edge keep the order of the row,
            // which decides the cell that gets the column in gridLine.
            std::stable_sort(cells.begin(), cells.end(), [](const TReportCell *a, const TReportCell *b) {
                return a->Rect.left() < b->Rect.left();
            });
            lines.push_back({&row, std::move(cells)});
        }
    }
    return lines;
}

// The columns of each band of a document (by band name): the distinct left edges of its cells
// on every page, and the right edge of the band's widest reach. Every line of a band is laid
// into these columns, so a list's rows have as many cells as its header, a sum stands under
// its own header and a summary heading stands over the labels of its block, as on the page.
struct BandGrid
{
    // Must be sorted and free of duplicates before the lookups below are used, as they search by
    // halves; bandGrids sees to that.
    std::vector<long> Edges; // left edges, ascending
    long Right = 0;          // the rightmost right edge

    int Count() const { return int(Edges.size()); }
    int ColumnOf(double left) const
    {
        // For a cell of the same band this is an exact hit, since its left edge was collected. A
        // position beyond the last edge gives Count().
        return int(std::lower_bound(Edges.begin(), Edges.end(), columnKey(left)) - Edges.begin());
    }
    // The column after the last one a cell reaches: the first edge at or right of its right edge.
    int EndOf(const TReportCell &c) const
    {
        // A cell takes at least its own column, even when it is so narrow that its right edge
        // falls on its left one. With edges 100, 300 and 500, a cell from 10 mm to 45 mm has the
        // right key 450, whose first edge at or after it is index 2, so it covers columns 0 and 1.
        const int from = ColumnOf(c.Rect.left()) + 1;
        const int to = int(std::lower_bound(Edges.begin(), Edges.end(), columnKey(c.Rect.right())) - Edges.begin());
        return std::max(from, to);
    }
    // A column ends where the next one begins, and the last one at the band's far right. Edges
    // 100, 300, 500 with Right 700 give 300 for column 0 and 700 for column 2.
    long RightOf(int column) const { return column + 1 < Count() ? Edges[size_t(column + 1)] : Right; }
};
using BandGrids = std::map<QString, BandGrid>;

BandGrids bandGrids(const TReportDocument &Doc)
{
    // Built over all pages before any line is laid out, so a band keeps the same columns from page
    // to page. Each row creates the entry for its band, which is why the exporters can look grids
    // up with at().
    BandGrids grids;
    for (const TReportPage &page : Doc.Pages) {
        for (const TReportRow &row : page.Rows) {
            BandGrid &g = grids[row.Band];
            for (const TReportCell &c : row.Cells) {
                g.Edges.push_back(columnKey(c.Rect.left()));
                g.Right = std::max(g.Right, columnKey(c.Rect.right()));
            }
        }
    }
    for (auto &[band, g] : grids) {
        // Sorting comes first because unique drops only neighbouring duplicates.
        std::sort(g.Edges.begin(), g.Edges.end());
        g.Edges.erase(std::unique(g.Edges.begin(), g.Edges.end()), g.Edges.end());
    }
    return grids;
}

// A line laid into its band's columns: one slot per column, null where the line has no cell;
// Span[i] is how many columns the cell at i reaches over (up to the next cell).
struct GridLine
{
    std::vector<const TReportCell *> Slots;
    std::vector<int> Span;
};

// With edges 100, 300 and 500, a cell from 10 mm to 45 mm and another at 50 mm land in slots 0 and
// 2. The first spans 2 columns and slot 1 stays null under it; the second spans 1.
GridLine gridLine(const ExportLine &line, const BandGrid &grid)
{
    GridLine out;
    out.Slots.assign(size_t(grid.Count()), nullptr);
    out.Span.assign(size_t(grid.Count()), 1);
    std::vector<int> at;
    for (const TReportCell *c : line.Cells) {
        const int column = grid.ColumnOf(c->Rect.left());
        // The first cell to claim a column keeps it. This keeps the indexes in "at" strictly
        // ascending, so the lower bound of the clamp below can't exceed its upper one.
        if (column < grid.Count() && !out.Slots[size_t(column)]) {
            out.Slots[size_t(column)] = c;
            at.push_back(column);
        }
    }
    for (size_t i = 0; i < at.size(); ++i) {
        const int next = i + 1 < at.size() ? at[i + 1] : grid.Count();
        // The reach on the page is cut at the next cell of the line, so an overlapping cell never
        // spans over its neighbour and the spans plus the free slots add up to the column count.
        out.Span[size_t(at[i])] = std::clamp(grid.EndOf(*out.Slots[size_t(at[i])]), at[i] + 1, next) - at[i];
    }
    return out;
}

// The report's name: the largest text of the first page's title (its heading).
QString reportName(const TReportDocument &Doc)
{
    // Only a strictly larger font replaces the name, so of several equally large texts the first
    // one wins. Without any title text the name falls back to "Report".
    QString name;
    double size = 0;
    if (Doc.PageCount() > 0) {
        for (const TReportRow &row : Doc.Pages.front().Rows) {
            if (row.Kind != TReportRowKind::Title)
                continue;
            for (const TReportCell &c : row.Cells) {
                const QString text = c.Text.simplified();
                if (!text.isEmpty() && c.FontSize > size) {
                    size = c.FontSize;
                    name = text;
                }
            }
        }
    }
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

// The plain-text layout: a character column per ReportTextColumnMm of the page, as the
// preview places the cells. Each cell writes only inside its own columns, less one column kept
// blank at its right so neighbours never touch; a text wider than that ends in "…". Only the
// last text of a line outside the lists (a note, the page footer) runs on whole.
class TextLine
{
public:
    void Put(const TReportCell &c, bool runOn)
    {
        const QString text = c.Text.simplified();
        if (text.isEmpty())
            return;
        // Suppose the cell runs from column 10 to 20: room is 20 - 10 - 1 = 9. "Balance" takes 7,
        // so aligned right it starts at 10 + 9 - 7 = 12, and centred at 10 + 2 / 2 = 11.
        const int start = ReportTextColumn(c.Rect.left());
        const int room = std::max(1, ReportTextColumn(c.Rect.right()) - start - 1);
        QString shown = text;
        int width = columns(text);
        if (width > room && !runOn) {
            shown.clear();
            width = 0;
            for (const QChar ch : text) {
                const int w = columns(QString(ch));
                // One column of the room is held back for the ellipsis: with a room of 9,
                // "Commission" is cut to "Commissi…". A two-column character that no longer fits
                // can leave the result one column short, which the alignment below then takes up.
                if (width + w > room - 1)
                    break;
                shown += ch;
                width += w;
            }
            shown += QStringLiteral("…");
            width += 1;
        }
        int at = start;
        if (width < room) {
            if (c.Align & Qt::AlignRight)
                at = start + room - width;
            else if (c.Align & Qt::AlignHCenter)
                at = start + (room - width) / 2;
        }
        Write(at, shown);
    }

    QString Text() const
    {
        // Slots nobody wrote become blanks. The second half of a wide character adds nothing,
        // since the character before it already fills both columns.
        QString out;
        for (const QString &slot : m_slots) {
            if (slot == Continued)
                continue;
            out += slot.isEmpty() ? QStringLiteral(" ") : slot;
        }
        while (out.endsWith(u' '))
            out.chop(1);
        return out;
    }

private:
    void Write(int at, const QString &text)
    {
        // Each slot stands for one character column and the line grows as needed. A wide character
        // at column 4 goes into slot 4, marks slot 5 and moves on to 6; without the mark a blank
        // would follow it and push the rest of the line right.
        for (const QChar ch : text) {
            const int w = columns(QString(ch));
            if (int(m_slots.size()) < at + w)
                m_slots.resize(size_t(at + w));
            m_slots[size_t(at)] = QString(ch);
            if (w == 2)
                m_slots[size_t(at + 1)] = Continued;
            at += w;
        }
    }

    // Has to differ from the empty string, which stands for a slot never written.
    static inline const QString Continued = QStringLiteral("\x01");
    std::vector<QString> m_slots;
};

struct JpegError
{
    // Must stay the first member: jpegErrorExit gets a pointer to it and casts that back to the
    // whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. The library expects this function
// not to return, so it stores the message and jumps back into encodeJpeg.
void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg reports errors by longjmp; nothing with a destructor lives in this frame.
bool encodeJpeg(const QImage &rgb, int quality, unsigned char **out, unsigned long *size, char *message)
{
    // Expects an image in RGB888, three bytes a pixel. The output buffer is allocated by libjpeg
    // and belongs to the caller, who releases it with free.
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    // The jump target has to be set before the first library call that can fail. On an error,
    // control comes back here with a nonzero value.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline itself. Rows go in one by one because QImage
    // pads each to a multiple of four bytes: a row 5 pixels wide has 15 bytes of colour in 16.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Flushes the remaining data and sets the final buffer and size, so neither may be read
    // earlier.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QStringList ReportExportFilters()
{
    // Each entry has the form Qt's file dialogs take. The patterns match the suffixes
    // ReportExportFormatOf knows; a new format has to be added to both, and to the switch in
    // ExportReport.
    return {QStringLiteral("PDF (*.pdf)"),  QStringLiteral("HTML (*.html *.htm)"),
            QStringLiteral("RTF (*.rtf)"),  QStringLiteral("CSV (*.csv)"),
            QStringLiteral("Text (*.txt)"), QStringLiteral("JPEG (*.jpg *.jpeg)")};
}

bool ReportExportFormatOf(const QString &FileName, TReportExportFormat &Format)
{
    // Only the part after the last dot counts, in any case: "may.report.PDF" is a PDF. With an
    // unknown or absent suffix the result is false and Format keeps its value.
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    static const struct
    {
        const char *suffix;
        TReportExportFormat format;
    } known[] = {{"pdf", TReportExportFormat::Pdf},  {"html", TReportExportFormat::Html},
                 {"htm", TReportExportFormat::Html}, {"rtf", TReportExportFormat::Rtf},
                 {"csv", TReportExportFormat::Csv},  {"txt", TReportExportFormat::Text},
                 {"jpg", TReportExportFormat::Jpeg}, {"jpeg", TReportExportFormat::Jpeg}};
    for (const auto &k : known) {
        if (suffix == QLatin1String(k.suffix)) {
            Format = k.format;
            return true;
        }
    }
    return false;
}

QByteArray ReportToHtml(const TReportDocument &Doc)
{
    const BandGrids grids = bandGrids(Doc);
    QString h = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                               "<style>table.page{border-collapse:collapse;margin-bottom:2em;page-break-after:always}"
                               "td{padding:1px 6px;font-family:sans-serif;font-size:10pt}td.b{font-weight:bold}"
                               "td.r{text-align:right}td.c{text-align:center}</style>\n</head>\n<body>\n")
                    .arg(htmlEscape(reportName(Doc)));
    for (int p = 0; p < Doc.PageCount(); ++p) {
        h += QStringLiteral("<table class=\"page\" id=\"page%1\">\n").arg(p + 1);
        for (const ExportLine &line : exportLines(Doc.Pages[size_t(p)])) {
            const GridLine g = gridLine(line, grids.at(line.Row->Band));
            h += QLatin1String("<tr>");
            // Steps by the span, because columns covered by a colspan must have no cell of their
            // own. A line with spans 2 and 1 fills a three-column table exactly.
            for (size_t i = 0; i < g.Slots.size();) {
                const TReportCell *c = g.Slots[i];
                if (!c) {
                    h += QLatin1String("<td></td>");
                    ++i;
                    continue;
                }
                QStringList cls;
                if (c->Bold)
                    cls << QStringLiteral("b");
                if (c->Align & Qt::AlignRight)
                    cls << QStringLiteral("r");
                else if (c->Align & Qt::AlignHCenter)
                    cls << QStringLiteral("c");
                h += QLatin1String("<td");
                if (g.Span[i] > 1)
                    h += QStringLiteral(" colspan=\"%1\"").arg(g.Span[i]);
                if (!cls.isEmpty())
                    h += QStringLiteral(" class=\"%1\"").arg(cls.join(u' '));
                h += u'>' + htmlEscape(c->Text) + QLatin1String("</td>");
                i += size_t(g.Span[i]);
            }
            h += QLatin1String("</tr>\n");
        }
        h += QLatin1String("</table>\n");
    }
    h += QLatin1String("</body>\n</html>\n");
    return h.toUtf8();
}

QByteArray ReportToRtf(const TReportDocument &Doc)
{
    // Each line is a table row whose cells lie where the page has them: one cell per column of
    // its band, a text cell reaching over the columns it covers on the page.
    const BandGrids grids = bandGrids(Doc);
    constexpr double TwipsPerMm = 1440 / 25.4;
    constexpr double MarginMm = 10; // \margl567
    // RTF measures cell edges from the left margin, so the margin is taken off first: key 600 is
    // 60 mm, less 10 leaves 50 mm, or 2835 twips. An edge inside the margin is held at 0.
    const auto twips = [&](long key) { return std::max(0L, std::lround((key / 10.0 - MarginMm) * TwipsPerMm)); };
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss Sans Serif;}}\n"
                               "\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567\\f0\\fs18\n");
    for (int p = 0; p < Doc.PageCount(); ++p) {
        // \pard ends the table formatting of the last row, so the page break stands outside the
        // table.
        if (p > 0)
            r += QLatin1String("\\pard\\page\n");
        for (const ExportLine &line : exportLines(Doc.Pages[size_t(p)])) {
            const BandGrid &grid = grids.at(line.Row->Band);
            const GridLine g = gridLine(line, grid);
            // Edges can't be empty here, as a line has at least one cell and its edge is in the
            // grid.
            QString defs = QStringLiteral("\\trowd\\trgaph57\\trleft%1").arg(twips(grid.Edges.front()));
            QString cells;
            for (size_t i = 0; i < g.Slots.size();) {
                const TReportCell *c = g.Slots[i];
                const size_t span = c ? size_t(g.Span[i]) : 1;
                // \cellx gives the right edge of a cell, so a spanning cell uses that of the last
                // column it covers.
                defs += QStringLiteral("\\cellx%1").arg(twips(grid.RightOf(int(i + span - 1))));
                QString text;
                if (c) {
                    const QString align = (c->Align & Qt::AlignRight) ? QStringLiteral("\\qr")
                        : (c->Align & Qt::AlignHCenter)               ? QStringLiteral("\\qc")
                                                                      : QStringLiteral("\\ql");
                    text =
                        align + u' ' + (c->Bold ? QStringLiteral("{\\b %1}").arg(rtfText(c->Text)) : rtfText(c->Text));
                }
                // An empty slot still gets its \cell: a row needs as many of them as it has \cellx
                // definitions.
                cells += QStringLiteral("\\pard\\intbl%1\\cell\n").arg(text.isEmpty() ? QString() : text.prepend(u' '));
                i += span;
            }
            // All the definitions of a row have to come before its contents, which is why the two
            // are collected apart.
            r += defs + u'\n' + cells + QLatin1String("\\row\n");
        }
    }
    r += QLatin1String("}\n");
    return r.toLatin1(); // every character above ASCII is escaped
}

QByteArray ReportToCsv(const TReportDocument &Doc)
{
    const BandGrids grids = bandGrids(Doc);
    QString out;
    for (int p = 0; p < Doc.PageCount(); ++p) {
        for (const ExportLine &line : exportLines(Doc.Pages[size_t(p)])) {
            const GridLine g = gridLine(line, grids.at(line.Row->Band));
            QStringList cells;
            // Spans are ignored here: a column covered by a wide cell becomes an empty field, so
            // every line of a band has the same number of fields.
            for (const TReportCell *c : g.Slots)
                cells << (c ? csvField(c->Text) : QString());
            out += cells.join(u',') + QLatin1String("\r\n");
        }
    }
    // The byte order mark lets spreadsheet programs recognise the file as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

int ReportTextColumn(double Millimetres)
{
    // The small addition keeps a quotient that should be whole from falling a column short:
    // 2.9999999999 gives 3, not 2.
    return int(std::floor(Millimetres / ReportTextColumnMm + 1e-6));
}

QByteArray ReportToText(const TReportDocument &Doc)
{
    QString out;
    for (int p = 0; p < Doc.PageCount(); ++p) {
        // A form feed separates the pages, so none stands before the first or after the last.
        if (p > 0)
            out += u'\f';
        for (const ExportLine &line : exportLines(Doc.Pages[size_t(p)])) {
            // In these rows every text is cut to its column, even the last; in the others the last
            // cell may run on.
            const bool list = line.Row->Kind == TReportRowKind::Header || line.Row->Kind == TReportRowKind::Data
                || line.Row->Kind == TReportRowKind::Footer;
            TextLine text;
            for (size_t i = 0; i < line.Cells.size(); ++i)
                text.Put(*line.Cells[i], !list && i + 1 == line.Cells.size());
            out += text.Text() + u'\n';
        }
    }
    return out.toUtf8();
}

bool ReportToPdf(const TReportDocument &Doc, QByteArray &Pdf, QString &Error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is declared after the writer so that it is destroyed first, also on the
        // early returns; it must not outlive the device it paints on.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        // With no margins the writer's width and height cover the whole sheet, which is the area
        // DrawPage is given below.
        writer.setPageLayout(
            QPageLayout(QPageSize(Doc.PageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(QStringLiteral("Velmora"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            Error = QStringLiteral("the PDF writer did not start");
            return false;
        }
        for (int p = 0; p < Doc.PageCount(); ++p) {
            // The writer starts with a page already open, so one is added only from the second on.
            if (p > 0 && !writer.newPage()) {
                Error = QStringLiteral("the PDF writer could not add a page");
                return false;
            }
            Doc.DrawPage(painter, p, QRectF(0, 0, writer.width(), writer.height()));
        }
        painter.end();
    }
    // Read only after the block above has destroyed the writer, when the document is complete in
    // the buffer.
    Pdf = buffer.data();
    if (!Pdf.startsWith("%PDF")) {
        Error = QStringLiteral("the PDF writer produced no document");
        return false;
    }
    return true;
}

bool ReportPageToJpeg(const TReportDocument &Doc, int Page, double Dpi, int Quality, QByteArray &Jpeg, QString &Error)
{
    // Page counts from 0, the message from 1: asking for page 7 of a shorter document reports "no
    // page 8".
    if (Page < 0 || Page >= Doc.PageCount()) {
        Error = QStringLiteral("no page %1").arg(Page + 1);
        return false;
    }
    const QImage rgb = Doc.RenderPage(Page, Dpi).convertToFormat(QImage::Format_RGB888);
    // Starting from null makes libjpeg allocate the buffer itself. If it fails before that,
    // freeing null does nothing.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = encodeJpeg(rgb, std::clamp(Quality, 1, 100), &out, &size, message);
    if (ok)
        Jpeg = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    if (!ok)
        Error = QStringLiteral("JPEG: %1").arg(QString::fromLocal8Bit(message));
    return ok;
}

QString ReportJpegPageFile(const QString &FileName, int Page)
{
    // The first page keeps the chosen name. For "out.may.jpg" page 1 becomes "out.may_2.jpg" in
    // the same folder, as only the last suffix is split off.
    if (Page <= 0)
        return FileName;
    const QFileInfo fi(FileName);
    const QString name = fi.completeBaseName() + QStringLiteral("_%1").arg(Page + 1)
        + (fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix());
    return fi.dir().filePath(name);
}

bool ExportReport(const TReportDocument &Doc, TReportExportFormat Format, const QString &FileName, QString &Error)
{
    QByteArray data;
    switch (Format) {
    case TReportExportFormat::Pdf:
        if (!ReportToPdf(Doc, data, Error))
            return false;
        break;
    case TReportExportFormat::Html: data = ReportToHtml(Doc); break;
    case TReportExportFormat::Rtf: data = ReportToRtf(Doc); break;
    case TReportExportFormat::Csv: data = ReportToCsv(Doc); break;
    case TReportExportFormat::Text: data = ReportToText(Doc); break;
    case TReportExportFormat::Jpeg:
        // An image file holds one page, so every page is saved on its own and this case returns
        // without reaching the common save below. When a page fails, those saved before it stay on
        // disk.
        for (int p = 0; p < Doc.PageCount(); ++p) {
            QByteArray jpeg;
            if (!ReportPageToJpeg(Doc, p, 150, 90, jpeg, Error))
                return false;
            const QString file = ReportJpegPageFile(FileName, p);
            if (!SaveFileContents(file, jpeg, &Error))
                return false;
        }
        return true;
    }
    return SaveFileContents(FileName, data, &Error);
}
