#pragma once

#include "public/gfx/tcolor.h"

#include <QDoubleSpinBox>

#include <functional>

// A price or distance field: a spin box of D decimals whose range never holds the product's
// bounds. The spin box would clamp a typed or set value into its range and so turn "no stop"
// (0) into a stop; the bounds are enforced by the order checks, which colour the field red.
class TPriceField final : public QDoubleSpinBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPriceField)

public:
    explicit TPriceField(QWidget *parent = nullptr);

    // Decimals and spin step; the value is kept.
    void SetPrecision(int Decimals, double Step);
    // The text colour ($BBGGRR): the checks mark a refused value with clRed.
    void SetTextColor(TColor Color);
    TColor TextColor() const;

    // Called for every spin click before the box steps; returning True means the hook set the
    // value itself and the box does not step.
    std::function<bool(int Steps)> OnSpin;

    void stepBy(int steps) override;

protected:
    // Both arrows stay usable at 0: a click there may jump to a bound.
    StepEnabled stepEnabled() const override;
};
