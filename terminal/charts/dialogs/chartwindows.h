#pragma once

#include "terminal/charts/control/chartdialogs.h"

// The windows of the chart package behind the chart control's dialog interface: the add-text
// dialog, the object list and the information box.
class TChartWindows final : public ChartDialogs
{
public:
    bool AddText(QWidget *owner, AddTextInput &input) override;
    bool ObjectList(QWidget *owner, TIndicators *indicators, QList<QByteArray> &shown) override;
    void ShowError(QWidget *owner, const QString &text) override;
};
