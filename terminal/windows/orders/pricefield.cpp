#include "terminal/windows/orders/pricefield.h"

#include "terminal/windows/base/fieldmark.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Far beyond any price; negative prices do not exist.
constexpr double MaxPrice = 1e12;

} // namespace

TPriceField::TPriceField(QWidget *parent) : QDoubleSpinBox(parent)
{
    // Prices are written and read with "." whatever the user's locale.
    setLocale(QLocale::c());
    setGroupSeparatorShown(false);
    setRange(0, MaxPrice);
    setDecimals(4);
    setSingleStep(1.0);
    setKeyboardTracking(false);
    setAccelerated(true);
    SetTextColor(clWindowText);
}

void TPriceField::SetPrecision(int Decimals, double Step)
{
    const double v = value();
    setDecimals(qBound(0, Decimals, 10));
    setSingleStep(Step);
    setValue(v);
}

void TPriceField::SetTextColor(TColor Color)
{
    SetCaptionColor(this, Color);
    if (lineEdit())
        SetCaptionColor(lineEdit(), Color);
}

TColor TPriceField::TextColor() const
{
    return FromQColor(palette().color(QPalette::Text));
}

std::optional<double> TPriceField::TypedValue() const
{
    static const QRegularExpression number(QStringLiteral("^(\\d*)(?:\\.(\\d*))?$"));
    const QString text = cleanText().trimmed();
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return std::nullopt;
    if (m.captured(2).size() > decimals())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !(v >= 0) || v > maximum())
        return std::nullopt;
    return v;
}

bool TPriceField::Commit()
{
    const std::optional<double> v = TypedValue();
    if (!v)
        return false;
    setValue(*v);
    return true;
}

QValidator::State TPriceField::validate(QString &input, int &pos) const
{
    // Every key reaches the text: a text the spin box cannot read stays visible as typed, to be
    // refused by name, instead of being dropped key by key.
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

void TPriceField::focusOutEvent(QFocusEvent *event)
{
    if (TypedValue()) {
        QDoubleSpinBox::focusOutEvent(event);
        return;
    }
    // The spin box would put its last value back here.
    lineEdit()->event(event);
    QWidget::focusOutEvent(event);
}

void TPriceField::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !TypedValue()) {
        event->ignore(); // the dialog's own Enter handling, without a replaced value
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void TPriceField::stepBy(int steps)
{
    if (OnSpin && OnSpin(steps))
        return;
    QDoubleSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled TPriceField::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}
