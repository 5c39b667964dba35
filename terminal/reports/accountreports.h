#pragma once

#include "public/memtable.h"
#include "terminal/reports/reportdatasets.h"
#include "terminal/reports/reportengine.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The two account statements.
inline constexpr const char *CustSingleReport = "vlm_RptCustSingle"; // the customer report
inline constexpr const char *CustTradeReport = "vlm_RptCustTrade";   // the activity report

// One account report ready to be shown: its data sets (owned here, freed with it), its engine
// with the design, the links and the variables, and the template file it reads.
class TAccountReport final
{
public:
    TAccountReport() = default;
    TAccountReport(const TAccountReport &) = delete;
    TAccountReport &operator=(const TAccountReport &) = delete;

    QByteArray Name;
    QString TemplateFile;        // "<folder>/<Name>_cs.dat"
    bool TemplateLoaded = false; // False: the built-in design is in use
    QString TemplateError;       // why a template file that exists was not used
    TReportEngine Engine;

    TReportDocument Prepare() { return Engine.Prepare(); }
    // The design from template text (the designer's preview), keeping the data sets.
    bool UseTemplateText(const QByteArray &Json, QString &Error);

private:
    friend class TAccountReports;
    std::vector<std::unique_ptr<TMemTable>> m_tables;
};

// Builds the account reports: the data sets in the order of the report, then the template file
// of the report when it exists (the built-in design otherwise, whatever an earlier report used),
// then the links and the period variables "startdt" and "enddt".
class TAccountReports final
{
public:
    TAccountReports(const TReportSources &Sources, QString Folder);

    // "<Folder>/<Name>_cs.dat".
    QString ReportFileName(const QByteArray &Name) const;

    // The customer report: DBCompany, DBCustomer, DBFundSummary, DBHistoryList, DBCustBills,
    // DBCustPendBills.
    std::unique_ptr<TAccountReport> BuildSingle(double StartDate, double EndDate);
    // The activity report: DBCompany, DBCustomer, DBFundSummary, DBFundList.
    std::unique_ptr<TAccountReport> BuildTrade(double StartDate, double EndDate);

private:
    std::unique_ptr<TAccountReport> begin(const char *Name);
    void finish(TAccountReport &Report, const std::vector<TReportLink> &Links, double StartDate, double EndDate);

    TReportSources m_sources;
    QString m_folder;
};
