#pragma once

#include <QByteArray>
#include <QString>

#include "terminal/charts/data/ownedlist.h"

// Indicator definitions: what a chart can draw besides its bars. Every text is an 8-bit string
// (GBK bytes); multi-line texts use CR LF between lines.

// One input parameter of a definition; every value is kept as text.
class TIndPara final
{
public:
    QByteArray SName;    // name as used in the program
    QByteArray STitle;   // title; the text form sets it equal to SName
    QByteArray VRangeS;  // lowest allowed value
    QByteArray VRangeE;  // highest allowed value
    QByteArray Value;    // current value
    QByteArray VDefault; // default value
    QByteArray Remark;

    // "N:=INPUT(low,high,default,value);"
    QByteArray ToText() const;
    // Reads a parameter line; missing parts stay empty.
    void FromText(const QByteArray &line);

    bool operator==(const TIndPara &) const = default;
};

class TIndParas final : public OwnedList<TIndPara>
{
public:
    // First parameter whose SName equals the name without regard to case; nullptr when none.
    TIndPara *FindByName(const QByteArray &name);
    const TIndPara *FindByName(const QByteArray &name) const;
};

// Description of one output series; kept in the file, not read elsewhere.
class TIndSerie final
{
public:
    QByteArray SName;
    QByteArray STitle;
    QByteArray SProgram;
    QByteArray Remark;

    bool operator==(const TIndSerie &) const = default;
};

class TIndSeries final : public OwnedList<TIndSerie>
{
public:
    const TIndSerie *GetItem(int index) const { return Items(index); }
    // Copies the values of item into the series at index; nothing outside the list.
    void SetItem(int index, const TIndSerie &item);
};

// One indicator definition. Copying (the record's Assign) copies every field and every
// parameter and series.
class TIndicator final
{
public:
    QByteArray GroupName; // group in the chart's indicator menus
    QByteArray SName;     // key of the definition, compared without regard to case
    QByteArray STitle;
    bool MainWin = false; // true: drawn over the price pane
    QByteArray SProgram;  // formula program, several lines
    QByteArray Remark;    // remarks, each line beginning with "*"
    TIndParas Parameters;
    TIndSeries Serieses;

    // Full text form: name, title, group, pane, parameters, program, remarks.
    QByteArray ToText() const;
    // Short form handed to the formula engine: name, title, parameters, program.
    QByteArray ToFormulaText() const;
    // Reads the text form. Program, remarks, parameters and series are replaced; group, name,
    // title and pane change only when their line is present.
    void FromText(const QByteArray &text);

    bool operator==(const TIndicator &) const = default;
};

// The list of definitions that every chart shares.
class TIndicators final : public OwnedList<TIndicator>
{
public:
    // File name last used by LoadFromXml (a path, not record text).
    QString XmlFileName;

    // Index of the first definition whose SName equals the name without regard to case, -1 when none.
    int IndexOf(const QByteArray &name) const;
    TIndicator *FindByName(const QByteArray &name);
    const TIndicator *FindByName(const QByteArray &name) const;
    // Appends a definition named name and reads text into it (a TECHNAME line replaces the name).
    TIndicator &AddFromText(const QByteArray &name, const QByteArray &text);

    // Reads "Chart.ind". A non-empty fileName becomes XmlFileName, an empty one means XmlFileName.
    // A missing file changes nothing. Returns false when the file could not be read cleanly; the
    // problem is logged and the list holds what could be read (see TIndicatorXml).
    bool LoadFromXml(const QString &fileName = QString());
    // Writes the list through a temporary file renamed over the old one; an empty fileName means
    // XmlFileName, and the given name is not stored. Returns false (and logs) on failure, with
    // the system's reason in *error.
    bool SaveToXml(const QString &fileName = QString(), QString *error = nullptr) const;
};
