#pragma once

#include <QByteArray>

class QWidget;
class TAppDM;

// Shows the account reports of the data module: builds the report's data sets, then opens the
// preview, or the report designer when DebugReport is set; the data sets are freed when the
// window closes.
class TAccountReportRunner final
{
public:
    // Makes DM.ReportSingle and DM.ReportTrade show their reports from now on.
    static void Install(TAppDM &DM);
    // One report now; Owner is the parent of its window (nullptr: the active window).
    static void Run(TAppDM &DM, const QByteArray &Name, double StartDate, double EndDate, QWidget *Owner = nullptr);
};
