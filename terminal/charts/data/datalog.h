#pragma once

#include <QString>

// One log line for the chart data (indicator file, history replies).
void DataLog(const QString &message);
