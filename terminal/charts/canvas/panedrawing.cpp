/*
 * Reads series by bar with the range checked first, and turns pane values into text with the
 * decimals the layout has settled.
 */
#include "terminal/charts/canvas/panedrawing.h"

#include "terminal/charts/canvas/axisformat.h"

#include "terminal/charts/formula/bian.h"
#include "terminal/charts/formula/charttypes.h"

#include <algorithm>

double SeriesAt(const Tbian *series, int b)
{
    if (!series || b < 0 || b >= series->Count())
        return NoPrevClose;
    return series->Value(b);
}

QString PaneGeometry::FormatValue(double v) const
{
    return WithoutNegativeZero(QString::asprintf(Fmt.c_str(), v));
}

QString PaneGeometry::FigureValue(double v) const
{
    // An unknown product's -1 becomes 0 here and so asks for no minimum of decimals.
    return FigureText(v, Max - Min, std::max(0, PriceDecimals));
}

QString PaneGeometry::PriceMark(double v, int fallback) const
{
    if (PriceDecimals >= 0)
        return FixedText(v, PriceDecimals);
    if (fallback >= 0)
        return FixedText(v, fallback);
    return QString::number(v, 'g', 15);
}

PaneOutputDrawer::~PaneOutputDrawer() = default;
