/*
 * Asks for the period of an account report and converts between dates and day numbers. Execute
 * creates the dialog, captions it, runs it and hands back the period if it was accepted.
 * FormCreate fills in the customer and sets the pickers from the server's time, while StartDate
 * and EndDate widen the chosen days to their full extent. The two conversion functions are also
 * used by other windows.
 */
#include "terminal/windows/reports/frmaccountrpt.h"

#include "public/gbktext.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/appdm.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reportperiod.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/designwidgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace DesignWidgets;

namespace {

// Day 0 of the date-times: 1 January 2024 is day 45292.
const QDate DateTimeEpoch(1899, 12, 30);

QDateEdit *datePicker(QWidget *parent, const char *name, const QRect &r)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setGeometry(r);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

} // namespace

double DateToDateTime(const QDate &Date)
{
    return double(DateTimeEpoch.daysTo(Date));
}

QDate DateTimeToDate(double DateTime)
{
    // Converting NaN or a huge double to an integer is undefined, so such values are turned away
    // first. The result is a null date, which callers must test with isValid.
    if (!std::isfinite(DateTime) || std::fabs(DateTime) > 3e6)
        return {};
    // Drops the time of day by rounding down: 45292.75 gives day 45292, and -0.25 gives the day
    // before the epoch.
    return DateTimeEpoch.addDays(qint64(std::floor(DateTime)));
}

TfrmAccountRpt::TfrmAccountRpt(QWidget *parent, double ServerNow) : TfrmBaseDlgEx(parent), m_serverNow(ServerNow)
{
    setObjectName(QStringLiteral("frmAccountRpt"));
    setWindowTitle(QStringLiteral("客户报表"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));
    setFixedSize(300, 200);
    const int lx = 24, ex = 116, w = 156, h = 22;
    Label1 = Label(this, "Label1", QStringLiteral("账户："), QRect(lx, 20, 90, h));
    edtCustId = Edit(this, "edtCustId", QRect(ex, 20, w, h));
    Label2 = Label(this, "Label2", QStringLiteral("客户名称："), QRect(lx, 52, 90, h));
    edtName = Edit(this, "edtName", QRect(ex, 52, w, h));
    Label3 = Label(this, "Label3", QStringLiteral("起始日期："), QRect(lx, 84, 90, h));
    dtpStart = datePicker(this, "dtpStart", QRect(ex, 84, w, h));
    Label4 = Label(this, "Label4", QStringLiteral("截止日期："), QRect(lx, 116, 90, h));
    dtpEnd = datePicker(this, "dtpEnd", QRect(ex, 116, w, h));
    edtCustId->setReadOnly(true);
    edtName->setReadOnly(true);
    btnOk = Button(this, "btnOk", QStringLiteral("提交"), QRect(64, 156, 80, 28));
    btnCancel = Button(this, "btnCancel", QStringLiteral("取消"), QRect(160, 156, 80, 28));
    connect(btnOk, &QPushButton::clicked, this, &TfrmAccountRpt::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAccountRpt::FormCreate()
{
    TfrmBaseDlgEx::FormCreate();
    // Both captions now, so that a language file holds the activity report's too.
    m_singleCaption = windowTitle();
    m_tradeCaption = GetFormText("TradeCaption", QStringLiteral("活动报表"));
    // Without a customer both fields stay empty; they are read-only, so the user cannot fill them.
    if (const TCustomerItem *c = Customer()) {
        edtCustId->setText(FromGbk(c->CustId));
        edtName->setText(FromGbk(c->FirstName));
    }
    // The constructor's time comes first. Below 0, the server parameters are asked, and without a
    // data module the local date serves.
    double now = m_serverNow;
    if (now < 0)
        now = AppDM ? AppDM->SysParams().GetServerNow() : DateToDateTime(QDate::currentDate());
    // A server time that makes no valid date falls back to the local date, so the pickers get a
    // real day.
    const QDate today = DateTimeToDate(now).isValid() ? DateTimeToDate(now) : QDate::currentDate();
    // With today at 17 May, the period opens as 1 May to 17 May.
    dtpStart->setDate(QDate(today.year(), today.month(), 1));
    dtpEnd->setDate(today);
}

void TfrmAccountRpt::btnOkClick()
{
    // Equal dates pass and give a report of one day. With an earlier end the dialog just stays
    // open.
    if (dtpEnd->date() >= dtpStart->date())
        done(QDialog::Accepted);
}

double TfrmAccountRpt::StartDate() const
{
    return ReportPeriodStart(dtpStart->date());
}

double TfrmAccountRpt::EndDate() const
{
    // The whole end day: at its midnight the period would leave out what happened that day,
    // which for a report ending today is every trade of the day.
    return ReportPeriodEnd(dtpEnd->date());
}

// Uses the captions stored by FormCreate, so it must be called after that. Names other than
// CustTradeReport get the single report's caption.
void TfrmAccountRpt::ShowReport(const QByteArray &Report)
{
    // The form's own caption is the customer report's; the activity report has its own entry.
    setWindowTitle(Report == CustTradeReport ? m_tradeCaption : m_singleCaption);
}

bool TfrmAccountRpt::Execute(QWidget *Owner, const QByteArray &Report, double &StartDate, double &EndDate)
{
    auto dialog = TfrmBaseDlgEx::Create<TfrmAccountRpt>(Owner);
    dialog->ShowReport(Report);
    // exec runs an event loop in which the dialog may be destroyed, so the pointer is tested
    // before the dates are read. On False, StartDate and EndDate keep the caller's values.
    if (dialog->exec() != QDialog::Accepted || !dialog)
        return false;
    StartDate = dialog->StartDate();
    EndDate = dialog->EndDate();
    return true;
}
