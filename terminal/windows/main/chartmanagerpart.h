#pragma once

#include "terminal/windows/main/explorerparts.h"

#include <memory>

// The chart area of the main window: the chart manager with its tabs behind the part interface.
std::unique_ptr<TChartManagerPart> MakeChartManagerPart(QWidget *Parent);
