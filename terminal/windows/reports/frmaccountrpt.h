#pragma once

#include "terminal/windows/base/frmbasedlgex.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The period of an account report: the customer's id and name, the first and the last day.
// It opens on the first day of the server's current month up to the server's current date.
//
//     double start = 0, end = 0;
//     if (TfrmAccountRpt::Execute(owner, CustSingleReport, start, end)) AppDM->ReportSingle(start, end);
class TfrmAccountRpt final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAccountRpt)

public:
    // ServerNow: the server's current date-time; below 0 it is read from the data module's
    // server parameters.
    explicit TfrmAccountRpt(QWidget *parent = nullptr, double ServerNow = -1);

    // Shows the dialog modally, captioned for the report named Report (CustSingleReport: its
    // design caption "客户报表"; CustTradeReport: "活动报表", key "TradeCaption"); True when it
    // closed with "提交", with the pickers' dates.
    static bool Execute(QWidget *Owner, const QByteArray &Report, double &StartDate, double &EndDate);
    // The caption of the report named Report.
    void ShowReport(const QByteArray &Report);

    // "提交": closes with OK when the end is on or after the start; otherwise nothing happens.
    void btnOkClick();
    double StartDate() const; // the start day at 00:00:00
    double EndDate() const;   // the end day at 23:59:59

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *edtCustId, *edtName;
    QDateEdit *dtpStart, *dtpEnd;
    QPushButton *btnOk, *btnCancel;

protected:
    void FormCreate() override;

private:
    double m_serverNow;
    QString m_singleCaption, m_tradeCaption;
};

// A date as a date-time (days since 30 December 1899) and back.
double DateToDateTime(const QDate &Date);
QDate DateTimeToDate(double DateTime);
