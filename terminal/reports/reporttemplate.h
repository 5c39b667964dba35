#pragma once

#include <QByteArray>
#include <QString>

struct TReportDesign;

// Report template files ("<Name>_cs.dat"): a design as JSON.
//
//   { "format": "velmora-report", "version": 1, "name": "...",
//     "page": { "width": 210, "height": 297, "margins": [10, 10, 10, 10] },
//     "variables": { "ReportStatement": "..." },
//     "bands": [
//       { "kind": "title", "height": 40, "items": [ ITEM, ... ] },
//       { "kind": "list", "dataset": "DBHistoryList",
//         "header": { "height": 12, "items": [...] }, "body": {...}, "footer": {...} },
//       { "kind": "pageFooter", "height": 18, "items": [...] } ] }
//
//   ITEM: { "x": 0, "y": 0, "w": 40, "h": 5, "text": "帐号: [DBCustomer.\"CustId\"]",
//           "size": 9, "bold": false, "align": "left|right|center [top|bottom]", "wrap": false,
//           "frame": "ltrb" (any of the letters) or "all" }
//
// Lengths are millimetres. Files are read bounded: at most MaxTemplateBytes, a limited number
// of bands and items, sizes within the page; any fault rejects the whole file.

constexpr qint64 MaxTemplateBytes = 1 << 20;

bool ParseReportTemplate(const QByteArray &Json, TReportDesign &Design, QString &Error);
// Reads a file; False with Error when it is missing, too large or not a valid template.
bool ReadReportTemplate(const QString &FileName, TReportDesign &Design, QString &Error);
// The design as template text (the designer starts from the built-in design this way).
QByteArray WriteReportTemplate(const TReportDesign &Design);
