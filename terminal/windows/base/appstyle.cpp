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
    TerminalStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The names a design family goes by on other machines.
QStringList aliasesOf(const QString &family)
{
    if (family == QStringLiteral("宋体") || family.compare(QLatin1String("SimSun"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("宋体")};
    if (family == QStringLiteral("微软雅黑") || family.compare(QLatin1String("Microsoft YaHei"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑")};
    if (family == QStringLiteral("黑体") || family.compare(QLatin1String("SimHei"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("SimHei"), QStringLiteral("黑体")};
    return {};
}

} // namespace

QStringList FontFamiliesFor(const QString &family)
{
    QStringList families;
    families << family << aliasesOf(family);
    families << QStringLiteral("WenQuanYi Micro Hei") << QStringLiteral("Noto Sans CJK SC")
             << QStringLiteral("Noto Sans SC") << QStringLiteral("Droid Sans Fallback");
    families.removeDuplicates();
    return families;
}

QFont DesignFont(const QString &family, int pixelHeight, bool bold)
{
    QFont font;
    font.setFamilies(FontFamiliesFor(family));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QString AppStyleSheet()
{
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
    palette.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(clGrayText));
    palette.setColor(QPalette::Disabled, QPalette::Text, ToQColor(clGrayText));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, ToQColor(clGrayText));
    app.setPalette(palette);

    app.setFont(DesignFont(QStringLiteral("宋体"), 12));
    app.setStyleSheet(AppStyleSheet());
}
