#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TReportDocument;

enum class TReportExportFormat { Pdf, Html, Rtf, Csv, Text, Jpeg };

// The file-dialog filters of the exports, in the order of TReportExportFormat.
QStringList ReportExportFilters();
// The format a file name asks for by its suffix; False for an unknown suffix.
bool ReportExportFormatOf(const QString &FileName, TReportExportFormat &Format);

// Each export as bytes. HTML and text are UTF-8, CSV UTF-8 with a byte-order mark (so that
// spreadsheets read the Chinese captions), RTF ASCII with "\uN" escapes.
QByteArray ReportToHtml(const TReportDocument &Doc);
QByteArray ReportToRtf(const TReportDocument &Doc);
QByteArray ReportToCsv(const TReportDocument &Doc);
// Text lays the cells out on a grid of fixed-width character columns (East Asian characters
// take two), one column to ReportTextColumnMm of the page: a cell's text stays inside the
// columns of its box, aligned as on the page, and a text too wide for them ends in "…".
QByteArray ReportToText(const TReportDocument &Doc);
inline constexpr double ReportTextColumnMm = 1.4;
// The character column of a distance from the page's left edge.
int ReportTextColumn(double Millimetres);
// False with Error when the page cannot be drawn or encoded.
bool ReportToPdf(const TReportDocument &Doc, QByteArray &Pdf, QString &Error);
bool ReportPageToJpeg(const TReportDocument &Doc, int Page, double Dpi, int Quality, QByteArray &Jpeg, QString &Error);

// The JPEG file of a page: FileName for the first page, "<base>_<n>.<suffix>" for page n > 1.
QString ReportJpegPageFile(const QString &FileName, int Page);

// Writes the report to FileName in Format through the checked save: a failed write leaves any
// old file as it was and returns False with Error. JPEG writes one file per page.
bool ExportReport(const TReportDocument &Doc, TReportExportFormat Format, const QString &FileName, QString &Error);
