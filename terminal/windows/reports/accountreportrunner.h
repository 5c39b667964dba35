#pragma once

#include "public/gui/dialogptr.h"

#include <QByteArray>

class QWidget;
class TAppDM;
class TfrmReportPreview;

// Shows the account reports of the data module: builds the report's data sets, then opens the
// preview, or the report designer when DebugReport is set. The preview's document holds copies
// of the texts: the data sets are freed before it shows; the designer keeps them until it closes.
class TAccountReportRunner final
{
public:
    // Makes DM.ReportSingle and DM.ReportTrade show their reports from now on.
    static void Install(TAppDM &DM);
    // One report now; Owner is the parent of its window (nullptr: the active window).
    static void Run(TAppDM &DM, const QByteArray &Name, double StartDate, double EndDate, QWidget *Owner = nullptr);
    // The preview of one report, built (requests, data sets, layout) but not yet shown.
    static TDialogPtr<TfrmReportPreview> MakePreview(TAppDM &DM, const QByteArray &Name, double StartDate,
                                                     double EndDate, QWidget *Owner);
};
