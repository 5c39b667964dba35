/*
 * Connects the data module's report requests to windows. Install registers a handler that ends in
 * Run; Run builds the report and opens the designer itself, or leaves building to MakePreview and
 * shows what comes back. Both paths query through DM while building, before a window opens.
 */
#include "terminal/windows/reports/accountreportrunner.h"

#include "public/gbktext.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/session/appdm.h"
#include "terminal/reports/accountreports.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/reports/frmreportdesigner.h"
#include "terminal/windows/reports/frmreportpreview.h"

#include <QApplication>

void TAccountReportRunner::Install(TAppDM &DM)
{
    // The handler keeps this plain pointer, so DM must live as long as the handler can be called.
    // It passes no Owner, so Run takes the active window.
    TAppDM *dm = &DM;
    DM.SetReportHandler(
        [dm](const QByteArray &Name, double StartDate, double EndDate) { Run(*dm, Name, StartDate, EndDate); });
}

void TAccountReportRunner::Run(TAppDM &DM, const QByteArray &Name, double StartDate, double EndDate, QWidget *Owner)
{
    if (!Owner)
        Owner = QApplication::activeWindow();
    if (DebugReport) {
        TClientTradingReportQueries queries(DM.Trading());
        TAccountReports reports(TReportSources::Of(DM, queries), DM.Folder());
        // A name other than CustSingleReport builds the trade report.
        const std::unique_ptr<TAccountReport> report =
            Name == CustSingleReport ? reports.BuildSingle(StartDate, EndDate) : reports.BuildTrade(StartDate, EndDate);
        // The designer works on the report itself. Being declared later, it is destroyed first, so
        // the report outlives it.
        auto designer = MakeDialog<TfrmReportDesigner>(*report, Owner);
        designer->SetResources(&DM.Resources());
        designer->exec();
        return;
    }
    // The temporary pointer keeps the preview alive until exec returns.
    MakePreview(DM, Name, StartDate, EndDate, Owner)->exec();
}

TDialogPtr<TfrmReportPreview> TAccountReportRunner::MakePreview(TAppDM &DM, const QByteArray &Name, double StartDate,
                                                                double EndDate, QWidget *Owner)
{
    TClientTradingReportQueries queries(DM.Trading());
    TAccountReports reports(TReportSources::Of(DM, queries), DM.Folder());
    const std::unique_ptr<TAccountReport> report =
        Name == CustSingleReport ? reports.BuildSingle(StartDate, EndDate) : reports.BuildTrade(StartDate, EndDate);
    auto preview = MakeDialog<TfrmReportPreview>(report->Prepare(),
                                                 TfrmReportPreview::ReportTitle(&DM.Resources(), report->Name), Owner);
    preview->SetResources(&DM.Resources());
    return preview;
}
