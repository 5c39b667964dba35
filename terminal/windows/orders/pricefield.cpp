#include "terminal/windows/orders/pricefield.h"

#include "terminal/windows/base/fieldmark.h"

#include <QLineEdit>

namespace {

// Far beyond any price; negative prices do not exist.
constexpr double MaxPrice = 1e12;

} // namespace

TPriceField::TPriceField(QWidget *parent)
    : QDoubleSpinBox(parent)
{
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
