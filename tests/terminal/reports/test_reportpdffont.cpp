// Bold Chinese in the statement's PDF is a bold face of its own, not the regular face drawn twice
// a hair apart: read back by another program (Ghostscript), the bold "合计" of the totals line at
// 7 points carries clearly more ink than the regular one, as a real bold does. A bold the font
// system makes up from a face without one (WenQuanYi Micro Hei) hardly differs from its regular.
#include "terminal/reports/reportdocument.h"
#include "terminal/reports/reportexport.h"
#include "tests/support/tempdir.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString Ghostscript = QStringLiteral("/usr/bin/gs");

// The ink of a one-page PDF at 600 dots per inch: the sum of the darkness of every pixel.
double InkOf(const QByteArray &Pdf, const vlmtest::ScratchDir &Dir, const QString &Name)
{
    const QString pdf = Dir.file(Name + QStringLiteral(".pdf"));
    const QString png = Dir.file(Name + QStringLiteral(".png"));
    vlmtest::WriteFile(pdf, Pdf);
    QProcess render;
    render.start(Ghostscript,
                 {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r600", "-dTextAlphaBits=4",
                  "-sOutputFile=" + png, pdf});
    EXPECT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage image(png);
    EXPECT_FALSE(image.isNull()) << Name.toStdString();
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    return ink;
}

// A statement page with one cell: "合计" at 7 points, bold or not, through the report's PDF.
QByteArray StatementPdf(bool Bold)
{
    TReportDocument doc;
    doc.PageSize = QSizeF(60, 20); // millimetres: a strip of the page, for a fine raster
    TReportCell cell;
    cell.Rect = QRectF(10, 7, 40, 6);
    cell.Text = QStringLiteral("合计");
    cell.FontSize = 7;
    cell.Bold = Bold;
    TReportRow row;
    row.Cells.push_back(cell);
    doc.Pages.emplace_back().Rows.push_back(row);
    QByteArray pdf;
    QString error;
    EXPECT_TRUE(ReportToPdf(doc, pdf, error)) << error.toStdString();
    return pdf;
}

// The same text drawn straight in one family, for the made-up bold.
QByteArray FamilyPdf(const QString &Family, bool Bold)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(60, 20), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(1200);
        QPainter painter(&writer);
        QFont font(Family);
        font.setPointSizeF(7);
        font.setBold(Bold);
        painter.setFont(font);
        painter.drawText(QPointF(500, 500), QStringLiteral("合计"));
    }
    return pdf;
}

} // namespace

TEST(ReportPdfFont, BoldChineseIsARealBoldFace)
{
    // The report asks for the Chinese face with a bold of its own by name, whatever the font
    // system would fall back to.
    const QStringList families = ReportFontFamilies();
    ASSERT_EQ(families.size(), 2) << "scripts/install-deps.sh installs fonts-noto-cjk";
    EXPECT_TRUE(QFontDatabase::bold(families[1], QStringLiteral("Bold"))) << families[1].toStdString();

    ASSERT_TRUE(QFile::exists(Ghostscript)) << "ghostscript, which scripts/install-deps.sh installs";
    vlmtest::ScratchDir dir;
    const double regular = InkOf(StatementPdf(false), dir, QStringLiteral("regular"));
    const double bold = InkOf(StatementPdf(true), dir, QStringLiteral("bold"));
    ASSERT_GT(regular, 0);
    EXPECT_GT(bold / regular, 1.25) << "bold " << bold << " regular " << regular
                                    << " (scripts/install-deps.sh installs fonts-noto-cjk)";

    // The measure tells the two apart: a face without a bold, made bold by drawing it twice.
    const double madeUpRegular = InkOf(FamilyPdf(QStringLiteral("WenQuanYi Micro Hei"), false), dir, "wqy");
    const double madeUpBold = InkOf(FamilyPdf(QStringLiteral("WenQuanYi Micro Hei"), true), dir, "wqy-bold");
    ASSERT_GT(madeUpRegular, 0);
    EXPECT_LT(madeUpBold / madeUpRegular, 1.25) << "made-up bold " << madeUpBold << " regular " << madeUpRegular;
}
