/*
 * Gives the application its fixed look and turns design font names into lists of families to try.
 * FontFamiliesFor joins a family's aliases, its row in the substitution table and the Chinese
 * fallbacks into one ordered list. DesignFont puts that list straight into a font, while
 * InstallFontSubstitutes registers it with Qt for fonts that name only a family, so both fall back
 * alike. ApplyAppStyle ties it together: style, palette, substitutions, default font, then style
 * sheet.
 */
#include "terminal/windows/base/appstyle.h"

#include "public/gfx/tcolor.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// Fusion, with passwords masked by "*" as the windows are designed.
class TerminalStyle final : public QProxyStyle
{
public:
    // The proxy takes ownership of the Fusion style it wraps, so nothing else may delete that
    // object.
    TerminalStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // This hint's value is a character code, which is why a char can be returned as the int
        // result.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The names a design family goes by on other machines.
QStringList aliasesOf(const QString &family)
{
    // The Chinese names have no letter case and are compared exactly; the Latin ones match in any
    // case. The result may repeat the family asked for, which FontFamiliesFor then removes.
    if (family == QStringLiteral("宋体") || family.compare(QLatin1String("SimSun"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("宋体")};
    if (family == QStringLiteral("微软雅黑")
        || family.compare(QLatin1String("Microsoft YaHei"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑")};
    if (family == QStringLiteral("黑体") || family.compare(QLatin1String("SimHei"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("SimHei"), QStringLiteral("黑体")};
    return {};
}

// The one table of the design fonts that Debian does not have, each with the installed
// fonts of the closest metrics (the packages are in scripts/install-deps.sh): Tahoma and the
// Windows sans fonts are about as wide as Nimbus Sans (fonts-urw-base35) or Liberation Sans,
// Verdana as DejaVu Sans, the Chinese system fonts as WenQuanYi Micro Hei (fonts-wqy-microhei).
struct FontSubstitute
{
    const char *family;
    // In order of preference; unused slots are nullptr and are skipped by FontSubstitutesFor.
    const char *substitutes[3];
};

// The lookup compares names only and knows no aliases, so a font with a Chinese and a Latin name
// needs a row for each, as 宋体 and SimSun have.
constexpr FontSubstitute kFontSubstitutes[] = {
    {"Tahoma", {"Nimbus Sans", "Liberation Sans", "Arimo"}},
    {"Arial", {"Nimbus Sans", "Liberation Sans", "Arimo"}},
    {"MS Sans Serif", {"Nimbus Sans", "Liberation Sans", "Arimo"}},
    {"Microsoft Sans Serif", {"Nimbus Sans", "Liberation Sans", "Arimo"}},
    {"Verdana", {"DejaVu Sans", nullptr, nullptr}},
    {"Times New Roman", {"Nimbus Roman", "Liberation Serif", "Tinos"}},
    {"Courier New", {"Nimbus Mono PS", "Liberation Mono", "Cousine"}},
    {"宋体", {"WenQuanYi Micro Hei", nullptr, nullptr}},
    {"SimSun", {"WenQuanYi Micro Hei", nullptr, nullptr}},
    {"新宋体", {"WenQuanYi Micro Hei", nullptr, nullptr}},
    {"NSimSun", {"WenQuanYi Micro Hei", nullptr, nullptr}},
    {"黑体", {"WenQuanYi Micro Hei", nullptr, nullptr}},
    {"SimHei", {"WenQuanYi Micro Hei", nullptr, nullptr}},
    {"微软雅黑", {"WenQuanYi Micro Hei", nullptr, nullptr}},
    {"Microsoft YaHei", {"WenQuanYi Micro Hei", nullptr, nullptr}},
};

// The Chinese fonts of the machine, last in every list so that Chinese text always renders.
QStringList chineseFallbacks()
{
    return {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
            QStringLiteral("Droid Sans Fallback")};
}

} // namespace

QStringList FontSubstitutesFor(const QString &family)
{
    QStringList families;
    for (const FontSubstitute &s : kFontSubstitutes) {
        if (family.compare(QString::fromUtf8(s.family), Qt::CaseInsensitive) != 0)
            continue;
        for (const char *name : s.substitutes)
            if (name)
                families << QString::fromUtf8(name);
    }
    return families;
}

QStringList FontFamiliesFor(const QString &family)
{
    QStringList families;
    // The order is the order of preference, and removeDuplicates keeps the first occurrence.
    // "SimSun" collects nine names and keeps seven: SimSun, NSimSun, 宋体, WenQuanYi Micro Hei, Noto
    // Sans CJK SC, Noto Sans SC, Droid Sans Fallback.
    families << family << aliasesOf(family) << FontSubstitutesFor(family) << chineseFallbacks();
    families.removeDuplicates();
    return families;
}

void InstallFontSubstitutes()
{
    for (const FontSubstitute &s : kFontSubstitutes) {
        const QString family = QString::fromUtf8(s.family);
        QStringList families = FontFamiliesFor(family);
        // Qt tries the requested family before its substitutes, so the family is not listed as a
        // substitute for itself.
        families.removeAll(family);
        // insertSubstitutions adds to an existing list. Clearing it first keeps older entries from
        // coming ahead of these and makes a repeated call harmless.
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, families);
    }
}

QFont DesignFont(const QString &family, int pixelHeight, bool bold)
{
    QFont font;
    // The font carries the whole list itself, so it does not depend on InstallFontSubstitutes
    // having run.
    font.setFamilies(FontFamiliesFor(family));
    // Pixels rather than points, so the size does not follow the screen's logical DPI. Qt ignores
    // a size of zero or less with a warning.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QString AppStyleSheet()
{
    // Rule order matters: among states of equal specificity the later rule wins. A pressed button
    // is usually hovered too, so the pressed rule must follow the hover rule for its background to
    // show. The read-only rule sets only a background, so a focused read-only edit keeps the focus
    // border.
    return QStringLiteral(R"(
QPushButton {
    border: 1px solid #7A96B8;
    border-radius: 3px;
    padding: 3px 12px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FDFEFF, stop:0.5 #E4EDF8, stop:1 #CCDCF0);
}
QPushButton:hover {
    border-color: #3C7FB1;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:0.5 #E8F4FD, stop:1 #BEE0F8);
}
QPushButton:pressed {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #BEE0F8, stop:1 #E8F4FD);
}
QPushButton:disabled {
    color: #6D6D6D;
    border-color: #ADB2B5;
    background: #F4F4F4;
}
QPushButton:default {
    border-color: #3C7FB1;
}
QLineEdit, QComboBox, QTextEdit, QPlainTextEdit {
    border: 1px solid #A0A0A0;
    background: #FFFFFF;
    selection-background-color: #3399FF;
}
QLineEdit:focus, QComboBox:focus, QTextEdit:focus {
    border-color: #3C7FB1;
}
QLineEdit:read-only {
    background: #F0F0F0;
}
QComboBox {
    padding: 1px 4px;
}
QProgressBar {
    border: 1px solid #7A96B8;
    background: #FFFFFF;
    text-align: center;
}
QProgressBar::chunk {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #8CD88C, stop:1 #2EA32E);
}
QToolTip {
    border: 1px solid #767676;
    background: #FFFFE1;
    color: #000000;
}
)");
}

void ApplyAppStyle(QApplication &app)
{
    app.setStyle(new TerminalStyle); // the application takes ownership

    QPalette palette;
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    palette.setColor(QPalette::WindowText, ToQColor(clWindowText));
    palette.setColor(QPalette::Base, ToQColor(clWindow));
    palette.setColor(QPalette::AlternateBase, ToQColor(clBtnFace));
    palette.setColor(QPalette::Text, ToQColor(clWindowText));
    palette.setColor(QPalette::Button, ToQColor(clBtnFace));
    palette.setColor(QPalette::ButtonText, ToQColor(clBtnText));
    palette.setColor(QPalette::Highlight, ToQColor(clHighlight));
    palette.setColor(QPalette::HighlightedText, ToQColor(clHighlightText));
    palette.setColor(QPalette::ToolTipBase, ToQColor(clInfoBk));
    palette.setColor(QPalette::ToolTipText, ToQColor(clInfoText));
    palette.setColor(QPalette::Light, ToQColor(clBtnHighlight));
    palette.setColor(QPalette::Mid, ToQColor(clBtnShadow));
    palette.setColor(QPalette::Dark, ToQColor(cl3DDkShadow));
    // The two-argument calls above set a role for all colour groups, Disabled included. These
    // overrides must come after them, or the grey would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(clGrayText));
    palette.setColor(QPalette::Disabled, QPalette::Text, ToQColor(clGrayText));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, ToQColor(clGrayText));
    app.setPalette(palette);

    InstallFontSubstitutes();
    app.setFont(DesignFont(QStringLiteral("宋体"), 12));
    app.setStyleSheet(AppStyleSheet());
}
