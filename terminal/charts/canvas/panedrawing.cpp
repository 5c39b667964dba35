#include "terminal/charts/canvas/panedrawing.h"

#include "terminal/charts/canvas/axisformat.h"

#include "terminal/charts/formula/bian.h"
#include "terminal/charts/formula/charttypes.h"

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

PaneOutputDrawer::~PaneOutputDrawer() = default;
