#pragma once

#include <QString>

// Formats a price with the board's number format. The format is a setting that comes from
// outside the control, so it is never handed to printf as it stands: only a text with exactly
// one number conversion (flags, a width and a precision of at most two digits, then f, e, g,
// E or G) and any other text around it (with "%%" for a percent sign) is used; anything else
// falls back to "%7.2f".
QString FormatPrice(const QString &format, double value);

// The decimals a board number format shows ("%7.5f" shows 5); -1 when the format is not used
// as it stands (see FormatPrice) or has no fixed-point precision.
int PriceFormatDecimals(const QString &format);
