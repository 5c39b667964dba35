#pragma once

#include "terminal/charts/control/chartdialogs.h"

// The windows of the chart package behind the chart control's dialog interface: the add-text
// dialog, the object list and the information box.
class TSYSResources;

class TChartWindows final : public ChartDialogs
{
public:
    // The text table the windows are shown in (not owned; none: the built-in Chinese texts).
    void SetTextTable(TSYSResources *table) { m_table = table; }

    bool AddText(QWidget *owner, AddTextInput &input) override;
    bool ObjectList(QWidget *owner, TIndicators *indicators, QList<QByteArray> &shown) override;
    void ShowError(QWidget *owner, const QString &text) override;

private:
    TSYSResources *m_table = nullptr;
};
