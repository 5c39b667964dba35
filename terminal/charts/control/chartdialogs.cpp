/*
 * Defines the ChartDialogs destructor out of line, anchoring the interface's vtable here.
 */
#include "terminal/charts/control/chartdialogs.h"

ChartDialogs::~ChartDialogs() = default;
