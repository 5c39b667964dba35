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

QString csvField(const QString &s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString rtfText(const QString &s)
{
    QString out;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\n') {
            out += QStringLiteral("\\line ");
        } else if (u == u'\t') {
            out += QStringLiteral("\\tab ");
        } else if (u < 0x20) {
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

bool isListRow(const TReportRow &row)
{
    return row.Kind == TReportRowKind::Header || row.Kind == TReportRowKind::Data || row.Kind == TReportRowKind::Footer;
}

long columnKey(double left)
{
    return std::lround(left * 10); // a tenth of a millimetre
}

// The columns of each list of a document (by band name): the distinct left edges of the cells
// of its header, body and footer rows on every page.
using ListColumns = std::map<QString, std::vector<long>>;
ListColumns listColumns(const TReportDocument &Doc)
{
    ListColumns columns;
    for (const TReportPage &page : Doc.Pages) {
        for (const TReportRow &row : page.Rows) {
            if (!isListRow(row))
                continue;
            std::vector<long> &edges = columns[row.Band];
            for (const TReportCell &c : row.Cells)
                edges.push_back(columnKey(c.Rect.left()));
        }
    }
    for (auto &[band, edges] : columns) {
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    }
    return columns;
}

// The lines of a page for the exports that place cells in columns (HTML, RTF, CSV). The rows of
// a list share the list's columns and every cell goes into the column of its left edge, with
// empty cells (null) for the columns a line leaves out: a footer that sums only some columns
// keeps each sum under its own header. Other rows (the title, page footers) keep their cells
// side by side.
std::vector<std::vector<const TReportCell *>> columnLines(const TReportDocument &Doc, int Page,
                                                          const ListColumns &Columns)
{
    std::vector<std::vector<const TReportCell *>> lines = Doc.PageLines(Page);
    // PageLines keeps the rows' order, one line per distinct top of a row's cells.
    size_t index = 0;
    for (const TReportRow &row : Doc.Pages[size_t(Page)].Rows) {
        std::set<long> tops;
        for (const TReportCell &c : row.Cells)
            tops.insert(std::lround(c.Rect.top() * 10));
        const auto it = isListRow(row) ? Columns.find(row.Band) : Columns.end();
        for (size_t n = 0; n < tops.size() && index < lines.size(); ++n, ++index) {
            if (it == Columns.end())
                continue;
            const std::vector<long> &edges = it->second;
            std::vector<const TReportCell *> placed;
            for (const TReportCell *c : lines[index]) {
                const size_t at =
                    size_t(std::lower_bound(edges.begin(), edges.end(), columnKey(c->Rect.left())) - edges.begin());
                while (placed.size() < at)
                    placed.push_back(nullptr);
                placed.push_back(c);
            }
            lines[index] = std::move(placed);
        }
    }
    return lines;
}

struct JpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg reports errors by longjmp; nothing with a destructor lives in this frame.
bool encodeJpeg(const QImage &rgb, int quality, unsigned char **out, unsigned long *size, char *message)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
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
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QStringList ReportExportFilters()
{
    return {QStringLiteral("PDF (*.pdf)"),  QStringLiteral("HTML (*.html *.htm)"),
            QStringLiteral("RTF (*.rtf)"),  QStringLiteral("CSV (*.csv)"),
            QStringLiteral("Text (*.txt)"), QStringLiteral("JPEG (*.jpg *.jpeg)")};
}

bool ReportExportFormatOf(const QString &FileName, TReportExportFormat &Format)
{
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
    const ListColumns grid = listColumns(Doc);
    QString h = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Report</title>\n"
                               "<style>table.page{border-collapse:collapse;margin-bottom:2em;page-break-after:always}"
                               "td{padding:1px 6px;font-family:sans-serif;font-size:10pt}td.b{font-weight:bold}"
                               "td.r{text-align:right}td.c{text-align:center}</style>\n</head>\n<body>\n");
    for (int p = 0; p < Doc.PageCount(); ++p) {
        h += QStringLiteral("<table class=\"page\" id=\"page%1\">\n").arg(p + 1);
        for (const auto &line : columnLines(Doc, p, grid)) {
            h += QLatin1String("<tr>");
            for (const TReportCell *c : line) {
                if (!c) {
                    h += QLatin1String("<td></td>");
                    continue;
                }
                QStringList cls;
                if (c->Bold)
                    cls << QStringLiteral("b");
                if (c->Align & Qt::AlignRight)
                    cls << QStringLiteral("r");
                else if (c->Align & Qt::AlignHCenter)
                    cls << QStringLiteral("c");
                h += cls.isEmpty() ? QStringLiteral("<td>") : QStringLiteral("<td class=\"%1\">").arg(cls.join(u' '));
                h += htmlEscape(c->Text);
                h += QLatin1String("</td>");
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
    const ListColumns grid = listColumns(Doc);
    QString r = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fswiss Sans Serif;}}\n"
                               "\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567\\f0\\fs18\n");
    for (int p = 0; p < Doc.PageCount(); ++p) {
        if (p > 0)
            r += QLatin1String("\\page\n");
        for (const auto &line : columnLines(Doc, p, grid)) {
            QStringList cells;
            for (const TReportCell *c : line)
                cells << (!c            ? QString()
                              : c->Bold ? QStringLiteral("{\\b %1}").arg(rtfText(c->Text))
                                        : rtfText(c->Text));
            r += cells.join(QStringLiteral("\\tab ")) + QLatin1String("\\par\n");
        }
    }
    r += QLatin1String("}\n");
    return r.toLatin1(); // every character above ASCII is escaped
}

QByteArray ReportToCsv(const TReportDocument &Doc)
{
    const ListColumns grid = listColumns(Doc);
    QString out;
    for (int p = 0; p < Doc.PageCount(); ++p) {
        for (const auto &line : columnLines(Doc, p, grid)) {
            QStringList cells;
            for (const TReportCell *c : line)
                cells << (c ? csvField(c->Text) : QString());
            out += cells.join(u',') + QLatin1String("\r\n");
        }
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray ReportToText(const TReportDocument &Doc)
{
    // Cells start at the column of their left edge (2 mm to a column), so lists line up.
    QString out;
    for (int p = 0; p < Doc.PageCount(); ++p) {
        if (p > 0)
            out += u'\f';
        for (const auto &line : Doc.PageLines(p)) {
            QString text;
            int used = 0;
            for (const TReportCell *c : line) {
                const QString t = c->Text.simplified();
                if (t.isEmpty())
                    continue;
                const int col = int(c->Rect.left() / 2);
                const int pad = std::max(used == 0 ? 0 : 1, col - used);
                text += QString(pad, u' ') + t;
                used += pad + columns(t);
            }
            out += text + u'\n';
        }
    }
    return out.toUtf8();
}

bool ReportToPdf(const TReportDocument &Doc, QByteArray &Pdf, QString &Error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setPageLayout(
            QPageLayout(QPageSize(Doc.PageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(QStringLiteral("Velmora"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            Error = QStringLiteral("the PDF writer did not start");
            return false;
        }
        for (int p = 0; p < Doc.PageCount(); ++p) {
            if (p > 0 && !writer.newPage()) {
                Error = QStringLiteral("the PDF writer could not add a page");
                return false;
            }
            Doc.DrawPage(painter, p, QRectF(0, 0, writer.width(), writer.height()));
        }
        painter.end();
    }
    Pdf = buffer.data();
    if (!Pdf.startsWith("%PDF")) {
        Error = QStringLiteral("the PDF writer produced no document");
        return false;
    }
    return true;
}

bool ReportPageToJpeg(const TReportDocument &Doc, int Page, double Dpi, int Quality, QByteArray &Jpeg, QString &Error)
{
    if (Page < 0 || Page >= Doc.PageCount()) {
        Error = QStringLiteral("no page %1").arg(Page + 1);
        return false;
    }
    const QImage rgb = Doc.RenderPage(Page, Dpi).convertToFormat(QImage::Format_RGB888);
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
