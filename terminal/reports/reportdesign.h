#pragma once

#include "terminal/reports/reportexpr.h"

#include <QByteArray>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <utility>
#include <vector>

// Sides of a cell's frame.
enum TReportFrame { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// One text of a band: its place in millimetres from the band's top left corner, its text with
// expressions, font size in points, alignment (Qt::Alignment bits), word wrap and frame sides.
struct TReportItem
{
    QRectF Rect;
    TReportText Text;
    double FontSize = 9;
    bool Bold = false;
    int Align = 0x0001 | 0x0080; // left, vertically centred
    bool WordWrap = false;
    int Frame = 0;
};

// A band's part of a fixed height.
struct TReportSection
{
    double Height = 0;
    std::vector<TReportItem> Items;
    bool IsEmpty() const { return Height <= 0; }
};

enum class TReportBandKind {
    Title,     // once, at the top of the first page
    List,      // one body per row of a data set, between a header and a footer
    PageFooter // at the bottom of every page
};

struct TReportBand
{
    TReportBandKind Kind = TReportBandKind::Title;
    QString Name;
    QByteArray DataSet;    // List: the data set's name; a report that does not supply it prints nothing of the band
    TReportSection Header; // List: printed before the rows and again on each page the rows continue on
    TReportSection Body;
    TReportSection Footer; // List: after the rows; Sum() adds up the list's rows
};

// A report design: the page (millimetres), the bands in order and the design's own variables
// (texts, such as the statement's disclaimer).
struct TReportDesign
{
    QString Name;
    QSizeF PageSize{210, 297};
    QMarginsF Margins{10, 10, 10, 10};
    std::vector<TReportBand> Bands;
    std::vector<std::pair<QString, QString>> Variables;
};

// The design the terminal uses when a report has no template file: the customer statement with
// its title band, the closed-trades list over "DBFundList", the open positions over
// "DBCustBills" and the page footer.
const TReportDesign &BuiltInReportDesign();
