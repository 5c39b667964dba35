#include "terminal/reports/accountreports.h"

#include "public/log.h"
#include "public/memtable.h"
#include "terminal/reports/reporttemplate.h"

#include <QDir>
#include <QFileInfo>

bool TAccountReport::UseTemplateText(const QByteArray &Json, QString &Error)
{
    TReportDesign design;
    if (!ParseReportTemplate(Json, design, Error))
        return false;
    Engine.SetDesign(std::move(design));
    return true;
}

TAccountReports::TAccountReports(const TReportSources &Sources, QString Folder)
    : m_sources(Sources)
    , m_folder(std::move(Folder))
{
}

QString TAccountReports::ReportFileName(const QByteArray &Name) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(Name) + QStringLiteral("_cs.dat"));
}

std::unique_ptr<TAccountReport> TAccountReports::begin(const char *Name)
{
    auto report = std::make_unique<TAccountReport>();
    report->Name = Name;
    report->TemplateFile = ReportFileName(Name);
    return report;
}

void TAccountReports::finish(TAccountReport &Report, const std::vector<TReportLink> &Links, double StartDate,
                             double EndDate)
{
    // Each report starts from the built-in design (the engine's own), so a report without a
    // template never prints in the layout of another report's template.
    if (QFileInfo::exists(Report.TemplateFile)) {
        QString error;
        Report.TemplateLoaded = Report.Engine.LoadFromFile(Report.TemplateFile, error);
        if (!Report.TemplateLoaded) {
            Report.TemplateError = error;
            Log(QStringLiteral("Report template not used: %1").arg(error));
        }
    }
    Report.Engine.ClearDataSets();
    for (const TReportLink &l : Links)
        Report.Engine.AddDataSet(l);
    Report.Engine.SetVariable(QStringLiteral("startdt"), TReportValue::date(StartDate));
    Report.Engine.SetVariable(QStringLiteral("enddt"), TReportValue::date(EndDate));
}

std::unique_ptr<TAccountReport> TAccountReports::BuildSingle(double StartDate, double EndDate)
{
    std::unique_ptr<TAccountReport> r = begin(CustSingleReport);
    TReportBuilder b(m_sources);
    std::vector<TReportLink> links(6);
    for (int i = 0; i < 6; ++i)
        r->m_tables.push_back(std::make_unique<TMemTable>());
    auto &t = r->m_tables;
    b.BuildCompanyDataSet(*t[0], links[0]);
    b.BuildFundSummaryDataSet(*t[2], links[2], StartDate, EndDate);
    b.BuildHistoryDataSet(*t[3], links[3], StartDate, EndDate);
    // The requests above pump events, and every tick meanwhile moves the customer's figures and
    // the positions' profits together: both are copied after the requests, with nothing between
    // them, so the account figures and the open-positions list of one page agree.
    b.BuildCustomerDataSet(*t[1], links[1]);
    b.BuildBillsDataSet(*t[4], links[4]);
    b.BuildPendBillsDataSet(*t[5], links[5]);
    finish(*r, links, StartDate, EndDate);
    return r;
}

std::unique_ptr<TAccountReport> TAccountReports::BuildTrade(double StartDate, double EndDate)
{
    std::unique_ptr<TAccountReport> r = begin(CustTradeReport);
    TReportBuilder b(m_sources);
    std::vector<TReportLink> links(4);
    for (int i = 0; i < 4; ++i)
        r->m_tables.push_back(std::make_unique<TMemTable>());
    auto &t = r->m_tables;
    b.BuildCompanyDataSet(*t[0], links[0]);
    b.BuildFundSummaryDataSet(*t[2], links[2], StartDate, EndDate);
    b.BuildFundListDataSet(*t[3], links[3], StartDate, EndDate);
    b.BuildCustomerDataSet(*t[1], links[1]);
    finish(*r, links, StartDate, EndDate);
    return r;
}
