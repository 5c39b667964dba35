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
