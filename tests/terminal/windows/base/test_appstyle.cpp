// The application style, and what the windows tests run under: every window test of this program
// sees the terminal's real style sheet, palette and font.
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/fieldmark.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

class AppStyleEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override { ApplyAppStyle(*qApp); }
};

const auto *const kStyle = ::testing::AddGlobalTestEnvironment(new AppStyleEnvironment);

// The share of pixels of an image that are clearly red.
double redShare(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                ++red;
        }
    return double(red) / (image.width() * image.height());
}

TEST(AppStyle, AMarkedCaptionPaintsRedUnderTheStyleSheet)
{
    QLabel label(QStringLiteral("用户密码 Password"));
    label.setFont(DesignFont(QStringLiteral("宋体"), 20, true));
    label.resize(label.sizeHint());
    SetCaptionColor(&label, clWindowText);
    EXPECT_EQ(redShare(label.grab().toImage()), 0.0);
    MarkBadField(&label, nullptr);
    EXPECT_EQ(CaptionColor(&label), clRed);
    EXPECT_GT(redShare(label.grab().toImage()), 0.01);
}

TEST(AppStyle, DesignFontsFallBackToAChineseFontOfTheMachine)
{
    const QStringList families = FontFamiliesFor(QStringLiteral("宋体"));
    EXPECT_EQ(families.first(), QStringLiteral("宋体"));
    EXPECT_TRUE(families.contains(QStringLiteral("SimSun")));
    EXPECT_TRUE(families.contains(QStringLiteral("WenQuanYi Micro Hei")));
    EXPECT_EQ(families.count(QStringLiteral("宋体")), 1);

    const QFont font = DesignFont(QStringLiteral("宋体"), 15);
    EXPECT_EQ(font.pixelSize(), 15);
    // Chinese text measures as Chinese glyphs (not as empty boxes of zero width).
    const QFontMetrics metrics(font);
    EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("登录")), 20);
    EXPECT_TRUE(metrics.inFont(QChar(0x767B))); // 登
}

TEST(AppStyle, DesignFontsTheMachineLacksResolveToFontsOfCloseMetrics)
{
    InstallFontSubstitutes();
    struct Case
    {
        const char *design;
        const char *installed;
    };
    // The packages of scripts/install-deps.sh provide these.
    const Case cases[] = {{"Tahoma", "Nimbus Sans"},         {"Arial", "Nimbus Sans"},
                          {"Verdana", "DejaVu Sans"},        {"宋体", "WenQuanYi Micro Hei"},
                          {"SimSun", "WenQuanYi Micro Hei"}, {"微软雅黑", "WenQuanYi Micro Hei"}};
    for (const Case &c : cases) {
        const QString design = QString::fromUtf8(c.design);
        EXPECT_TRUE(FontSubstitutesFor(design).contains(QString::fromUtf8(c.installed))) << c.design;
        // A plain font of the design family (as the charts make them) and a grid's font both
        // draw with the substitute.
        QFont plain(design);
        plain.setPointSize(8);
        // (the family may carry its foundry: "Nimbus Sans [urw]")
        EXPECT_TRUE(QFontInfo(plain).family().startsWith(QString::fromUtf8(c.installed)))
            << c.design << " " << QFontInfo(plain).family().toStdString();
        QFont design8;
        design8.setFamilies(FontFamiliesFor(design));
        design8.setPointSize(8);
        EXPECT_TRUE(QFontInfo(design8).family().startsWith(QString::fromUtf8(c.installed)))
            << c.design << " " << QFontInfo(design8).family().toStdString();
    }
    // Tahoma's digits are about 0.55 of its height: the substitute's must not be much wider.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(100);
    EXPECT_LE(QFontMetrics(tahoma).horizontalAdvance(QStringLiteral("0123456789")), 600);
    EXPECT_TRUE(FontSubstitutesFor(QStringLiteral("NoSuchFamily")).isEmpty());
}

TEST(AppStyle, ThePaletteUsesTheFixedSystemColours)
{
    const QPalette p = QApplication::palette();
    EXPECT_EQ(FromQColor(p.color(QPalette::Window)), ColorToRGB(clBtnFace));
    EXPECT_EQ(FromQColor(p.color(QPalette::Base)), ColorToRGB(clWindow));
    EXPECT_EQ(FromQColor(p.color(QPalette::Highlight)), ColorToRGB(clHighlight));
    EXPECT_EQ(FromQColor(p.color(QPalette::ToolTipBase)), ColorToRGB(clInfoBk));
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

TEST(AppStyle, PasswordsAreMaskedWithAsterisks)
{
    QLineEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    EXPECT_EQ(edit.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &edit), int('*'));
}

} // namespace
