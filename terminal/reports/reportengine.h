#pragma once

#include "terminal/reports/reportdesign.h"
#include "terminal/reports/reportdocument.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

class TMemTable;

// A data set handed to a report under a name. A link without a table (a request that failed)
// counts as not supplied; Failure then says which list could not be fetched and why, and the
// report prints it under its title so that a missing list never reads as an empty one.
struct TReportLink
{
    TReportLink() = default;
    TReportLink(QByteArray Name, TMemTable *Table, QString Why = {})
        : UserName(std::move(Name))
        , DataSet(Table)
        , Failure(std::move(Why))
    {
    }

    QByteArray UserName;
    TMemTable *DataSet = nullptr;
    QString Failure;
};

// The report engine: a design, the data sets and variables of one run, and the layout of the
// design into pages.
//
//     TReportEngine engine;                      // starts with the built-in design
//     engine.LoadFromFile(path, error);          // a template, when there is one
//     engine.AddDataSet({"DBCustomer", &table});
//     engine.SetVariable("startdt", TReportValue::date(start));
//     TReportDocument doc = engine.Prepare();
class TReportEngine final
{
public:
    TReportEngine();

    const TReportDesign &Design() const { return m_design; }
    void SetDesign(TReportDesign Design) { m_design = std::move(Design); }
    // Reads a template file into the design. False with Error, the design unchanged, when the
    // file is missing or not a valid template.
    bool LoadFromFile(const QString &FileName, QString &Error);

    void ClearDataSets() { m_links.clear(); }
    void AddDataSet(const TReportLink &Link) { m_links.push_back(Link); }
    const std::vector<TReportLink> &DataSets() const { return m_links; }
    // Names are matched without regard to case.
    void SetVariable(const QString &Name, const TReportValue &Value);

    // What one layout may take, whatever the template or the data: expression results (cells
    // and summed rows) and cells kept in the document. Beyond either, Prepare stops and returns
    // a one-page document that says so (TReportDocument::Refusal). A statement of 100,000
    // trades needs a fraction of the defaults.
    struct TLimits
    {
        qint64 Work = 20'000'000;
        qint64 Cells = 2'000'000;
    };
    void SetLimits(const TLimits &Limits) { m_limits = Limits; }

    // Lays the design out into pages. Moves the data sets' current rows.
    TReportDocument Prepare();

private:
    class Context;

    TReportDesign m_design;
    std::vector<TReportLink> m_links;
    std::map<QString, TReportValue> m_variables; // lower-case names
    TLimits m_limits;
};
