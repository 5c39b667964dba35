/*
 * Builds the default customer statement as plain data: a title block, two list bands described by
 * column tables, and a page footer. Texts are compiled here, but their bracketed expressions are
 * evaluated only when the engine prepares a report, so data sets, fields and variables are bound
 * by name at that point. Positions are millimetres inside each band, laid out for the 190 mm that
 * a 210 mm page leaves between its 10 mm margins. The design is made on first use and then shared
 * read-only.
 */
#include "terminal/reports/reportdesign.h"

#include "public/log.h"

namespace {

// Same values as the Qt::Alignment flags, since DrawPage hands an item's Align to the painter
// unchanged.
constexpr int AlignLeft = 0x0001;
constexpr int AlignRight = 0x0002;
constexpr int AlignHCenter = 0x0004;
constexpr int AlignVCenter = 0x0080;

// Adds texts to a section; the design is ours, so a text that does not compile is a slip of
// this file and is logged loudly.
struct SectionWriter
{
    TReportSection &section;

    // The returned reference is good only until the next add on the same section, because the
    // vector may move its items when it grows. Callers adjust the item at once.
    TReportItem &add(double x, double y, double w, double h, const QString &text, int align = AlignLeft,
                     double size = 9, bool bold = false, int frame = 0)
    {
        QString error;
        TReportItem item;
        item.Rect = QRectF(x, y, w, h);
        item.Text = TReportText::Compile(text, error);
        // A failed compile is only logged: the item is still added, so the rest of the layout
        // keeps its place.
        if (!error.isEmpty())
            Log(QStringLiteral("Report design: %1").arg(error));
        // Vertical centring is always mixed in, so a caller that wants another vertical position
        // has to overwrite Align afterwards.
        item.Align = align | AlignVCenter;
        item.FontSize = size;
        item.Bold = bold;
        item.Frame = frame;
        section.Items.push_back(std::move(item));
        return section.Items.back();
    }
};

// One column yields a caption cell, a cell per row and possibly a total, all sharing its width and
// left edge. Widths are millimetres and should add up to 190; both lists below do.
struct Column
{
    const char *caption;
    double width;
    const char *value; // the row's expression
    int align;
    const char *total; // the footer's expression, nullptr for none
};

TReportBand listBand(const QString &name, const QByteArray &dataSet, const QString &title,
                     std::initializer_list<Column> columns)
{
    TReportBand band;
    band.Kind = TReportBandKind::List;
    band.Name = name;
    band.DataSet = dataSet;
    // The header holds the 6 mm title, a 1 mm gap and 6 mm captions. The body is exactly as high
    // as its cells, so the frames of successive rows meet.
    band.Header.Height = 13;
    band.Body.Height = 5;
    band.Footer.Height = 7;
    SectionWriter header{band.Header};
    SectionWriter body{band.Body};
    SectionWriter footer{band.Footer};
    header.add(0, 0, 190, 6, title, AlignLeft, 10, true);
    double x = 0;
    bool first = true;
    for (const Column &c : columns) {
        header.add(x, 7, c.width, 6, QString::fromUtf8(c.caption), AlignHCenter, 8, true, FrameAll);
        // No top edge is drawn: the row above, or the caption cell, already supplies that line. It
        // holds after a page break too, as the header is printed again there.
        body.add(x, 0, c.width, 5, QString::fromUtf8(c.value), c.align, 8, false, FrameLeft | FrameRight | FrameBottom);
        // The first column's footer cell carries the word for the total, so a total expression
        // given for that column would be ignored.
        if (first)
            footer.add(x, 0, c.width, 6, QStringLiteral("合计"), AlignLeft, 8, true, FrameTop);
        else if (c.total)
            footer.add(x, 0, c.width, 6, QString::fromUtf8(c.total), c.align, 8, true, FrameTop);
        first = false;
        // Advances even when the footer cell was skipped, which keeps totals under their columns:
        // in the closed trades list the first total sits at 12 + 22 = 34 mm.
        x += c.width;
    }
    return band;
}

TReportDesign makeBuiltIn()
{
    TReportDesign d;
    d.Name = QStringLiteral("built-in");
    // A default only: a variable of the same name set on the engine, in whatever letter case,
    // replaces this text.
    d.Variables.emplace_back(
        QStringLiteral("ReportStatement"),
        QStringLiteral("This statement is prepared from the records of the trading server at the time of printing. "
                       "Please check it and report any difference to your broker within seven days; the broker's "
                       "books prevail over this printout."));

    TReportBand title;
    title.Kind = TReportBandKind::Title;
    title.Name = QStringLiteral("Title");
    // Ends exactly where the note at 89 mm with its 7 mm height does; content added below needs a
    // larger value.
    title.Body.Height = 96;
    SectionWriter t{title.Body};
    t.add(0, 0, 190, 10, QStringLiteral("客户报表"), AlignHCenter, 16, true);
    t.add(110, 11, 80, 5, QStringLiteral("[Date(Now)] [Time(Now)]"), AlignRight, 8);
    const char *left[][2] = {{"帐号:", "[DBCustomer.\"CustId\"]"},
                             {"客户:", "[DBCustomer.\"FirstName\"]"},
                             {"地址:", "[DBCustomer.\"Address\"]"},
                             {"E-Mail:", "[DBCustomer.\"Email\"]"},
                             {"电话:", "[DBCustomer.\"Tel\"]"}};
    double y = 18;
    for (const auto &row : left) {
        t.add(0, y, 22, 5, QString::fromUtf8(row[0]));
        t.add(22, y, 88, 5, QString::fromUtf8(row[1]));
        y += 5;
    }
    t.add(120, 18, 25, 5, QStringLiteral("报表日期:"));
    // The design defines neither startdt nor enddt, and the engine supplies only Now by itself, so
    // whoever prepares the report has to set both dates.
    t.add(145, 18, 45, 5, QStringLiteral("[Date(startdt)]"));
    t.add(120, 23, 25, 5, QStringLiteral("截止日期:"));
    t.add(145, 23, 45, 5, QStringLiteral("[Date(enddt)]"));

    const char *summary[][2] = {
        {"起始余额", "[Money(DBFundSummary.\"Balance_Start\")]"},
        {"盈亏", "[Money(DBFundSummary.\"Amount_PL\")]"},
        {"佣金", "[Money(DBFundSummary.\"Amount_CF\")]"},
        {"利息", "[Money(DBFundSummary.\"Amount_PF\")]"},
        {"存款/取款/调整",
         "[Money(DBFundSummary.\"Amount_DP\" + DBFundSummary.\"Amount_WH\" + DBFundSummary.\"Amount_FC\""
         " + DBFundSummary.\"Amount_AD\" + DBFundSummary.\"Amount_DV\")]"},
        {"期末余额", "[Money(DBFundSummary.\"Balance_End\")]"},
    };
    // Seven rows of 5 mm from 53 end at 88, just above the note at 89. An eighth would overprint
    // it.
    const char *account[][2] = {
        {"余额", "[Money(DBCustomer.\"Balance\")]"},
        {"净值", "[Money(DBCustomer.\"Equity\")]"},
        {"已用保证金", "[Money(DBCustomer.\"usedMrg\")]"},
        {"可用保证金", "[Money(DBCustomer.\"usblMrg\")]"},
        {"市价盈亏", "[Money(DBCustomer.\"MTMpl\")]"},
        {"可用 %", "[Fixed(DBCustomer.\"usblMrgScale\", 2)]%"},
        {"已用 %", "[Fixed(DBCustomer.\"usedMrgScale\", 2)]%"},
    };
    t.add(0, 46, 90, 6, QStringLiteral("帐户摘要"), AlignLeft, 10, true, FrameBottom);
    t.add(100, 46, 90, 6, QStringLiteral("帐户状况"), AlignLeft, 10, true, FrameBottom);
    y = 53;
    for (const auto &row : summary) {
        t.add(0, y, 45, 5, QString::fromUtf8(row[0]));
        t.add(45, y, 45, 5, QString::fromUtf8(row[1]), AlignRight);
        y += 5;
    }
    y = 53;
    for (const auto &row : account) {
        t.add(100, y, 45, 5, QString::fromUtf8(row[0]));
        t.add(145, y, 45, 5, QString::fromUtf8(row[1]), AlignRight);
        y += 5;
    }
    TReportItem &note =
        t.add(0, 89, 190, 7,
              QStringLiteral("*** For a complete breakdown of commissions and premiums by Ticket ID, please "
                             "refer to Account Transactions Statement for same report period."),
              AlignLeft, 7);
    // Wrapped cells are not shrunk to fit, so the text has to fit this box at 7 points.
    note.WordWrap = true;
    d.Bands.push_back(std::move(title));

    d.Bands.push_back(listBand(
        QStringLiteral("ClosedTrades"), "DBFundList", QStringLiteral("已平仓单"),
        {
            {"类型", 12, "[DBFundList.\"stype\"]", AlignHCenter, nullptr},
            {"单号", 22, "[DBFundList.\"BillId\"]", AlignLeft, nullptr},
            {"合约", 12, "[Fixed(DBFundList.\"Qty\", 0)]", AlignRight, "[Fixed(Sum(DBFundList.\"Qty\"), 0)]"},
            {"B/S", 10, "[Side(DBFundList.\"itype\")]", AlignHCenter, nullptr},
            {"产品", 20, "[DBFundList.\"Symbol\"]", AlignLeft, nullptr},
            {"开仓时间", 28, "[DateTime(DBFundList.\"dtOpen\")]", AlignHCenter, nullptr},
            {"开仓价", 20, "[Fixed(DBFundList.\"OpenPrice\", 4)]", AlignRight, nullptr},
            {"平仓时间", 28, "[DateTime(DBFundList.\"dtClose\")]", AlignHCenter, nullptr},
            {"平仓价", 18, "[Fixed(DBFundList.\"ClosePrice\", 4)]", AlignRight, nullptr},
            {"交易金额", 20, "[Money(DBFundList.\"Amount\")]", AlignRight, "[Money(Sum(DBFundList.\"Amount\"))]"},
        }));

    // Quantity and amount are what remains open. The subtraction is repeated inside Sum, which
    // evaluates it per row: 5 - 2 and 3 - 0 print 3 and 3, total 6.
    d.Bands.push_back(listBand(
        QStringLiteral("OpenPositions"), "DBCustBills", QStringLiteral("未平仓单"),
        {
            {"单号", 24, "[DBCustBills.\"BillId\"]", AlignLeft, nullptr},
            {"产品", 22, "[DBCustBills.\"Symbol\"]", AlignLeft, nullptr},
            {"数量", 14, "[Fixed(DBCustBills.\"Qty\" - DBCustBills.\"CloseQty\", 0)]", AlignRight,
             "[Fixed(Sum(DBCustBills.\"Qty\" - DBCustBills.\"CloseQty\"), 0)]"},
            {"B/S", 10, "[Side(DBCustBills.\"itype\")]", AlignHCenter, nullptr},
            {"开仓时间", 30, "[DateTime(DBCustBills.\"dtOpen\")]", AlignHCenter, nullptr},
            {"开仓价", 22, "[Price(DBCustBills.\"OpenPrice\", DBCustBills.\"dUnit\")]", AlignRight, nullptr},
            {"金额", 22, "[Fixed(DBCustBills.\"Amount\" - DBCustBills.\"CloseAmount\", 0)]", AlignRight,
             "[Fixed(Sum(DBCustBills.\"Amount\" - DBCustBills.\"CloseAmount\"), 0)]"},
            {"现价", 22, "[Price(DBCustBills.\"ClosePrice\", DBCustBills.\"dUnit\")]", AlignRight, nullptr},
            {"市价盈亏", 24, "[Money(DBCustBills.\"MTMpl\")]", AlignRight, "[Money(Sum(DBCustBills.\"MTMpl\"))]"},
        }));

    TReportBand footer;
    footer.Kind = TReportBandKind::PageFooter;
    footer.Name = QStringLiteral("PageFooter");
    // Reserved on every page: lists may run down to 297 - 10 - 18 = 269 mm.
    footer.Body.Height = 18;
    SectionWriter f{footer.Body};
    f.add(0, 0, 160, 5, QStringLiteral("Prepared by: [DBCompany.\"CName\"], [DBCompany.\"Address\"]"), AlignLeft, 7,
          false, FrameTop);
    // Page numbers work only in a page footer; in the other bands both would still read 1, as
    // those are evaluated before the pages are counted.
    f.add(160, 0, 30, 5, QStringLiteral("[Page] / [TotalPages]"), AlignRight, 7, false, FrameTop);
    TReportItem &statement = f.add(0, 5, 190, 13, QStringLiteral("[ReportStatement]"), AlignLeft, 7);
    statement.WordWrap = true;
    // Replaces the centring that add put in; adding the top bit to it would leave two vertical
    // alignments set.
    statement.Align = AlignLeft | 0x0020; // top
    d.Bands.push_back(std::move(footer));
    return d;
}

} // namespace

const TReportDesign &BuiltInReportDesign()
{
    // Built once, on the first call; the reference stays valid until the program exits.
    static const TReportDesign design = makeBuiltIn();
    return design;
}
