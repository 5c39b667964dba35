#pragma once

#include "public/gfx/tcolor.h"

#include <QDoubleSpinBox>

#include <functional>
#include <optional>

// A price or distance field: a spin box of D decimals whose range never holds the product's
// bounds. The spin box would clamp a typed or set value into its range and so turn "no stop"
// (0) into a stop; the bounds are enforced by the order checks, which colour the field red.
//
// What the user typed is what counts. The spin box itself keeps its last committed value until
// Enter or a change of focus, silently drops keys that do not fit a number ("1e300" becomes
// "1300") and puts the old value back over text it cannot read (an emptied field). This field
// keeps the text as typed instead; the dialogs call Commit before they check or build anything,
// and refuse a text that is no price of the field.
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

    // The number the text stands for: digits with at most one "." and no more decimals than the
    // field shows, from 0 to the field's maximum. Nothing for any other text (empty, a sign, an
    // exponent, letters, too many decimals, too large).
    std::optional<double> TypedValue() const;
    // Takes the text as typed as the field's value. False, and the text left as it is, when it
    // is no price (TypedValue).
    bool Commit();

    // Called for every spin click before the box steps; returning True means the hook set the
    // value itself and the box does not step.
    std::function<bool(int Steps)> OnSpin;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    // Both arrows stay usable at 0: a click there may jump to a bound.
    StepEnabled stepEnabled() const override;
    // Text that is no price is neither replaced on leaving the field nor on Enter: the order
    // check names it instead.
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
