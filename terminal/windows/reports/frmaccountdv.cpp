/*
 * Lists a customer's dividend movements for a period, with their sum and a yield figure.
 * FormCreate creates the fund list, sets the period to yesterday and today and starts a timer,
 * which runs the same search as the button. The search turns the pickers into two date-times,
 * fills m_funds through the injected function or else the session, and rewrites the grid from it.
 * Because the query may pump events, m_searching keeps a second search out of m_funds, and the
 * dialog has to check that it still exists afterwards.
 */
#include "terminal/windows/reports/frmaccountdv.h"

#include "public/gbktext.h"
#include "public/numeric.h"
#include "public/tools.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/designwidgets.h"
#include "terminal/windows/reports/frmaccountrpt.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

using namespace DesignWidgets;

namespace {

// Joins a day and a time into one number: whole days plus the fraction of a day. 1 January 2024 at
// 12:00:00 gives 45292 + 43200000 / 86400000 = 45292.5.
double dateTimeOf(const QDateEdit *date, const QTimeEdit *time)
{
    return DateToDateTime(date->date()) + time->time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

TfrmAccountDV::TfrmAccountDV(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    setObjectName(QStringLiteral("frmAccountDV"));
    setWindowTitle(QStringLiteral("账户红利"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));
    setFixedSize(560, 400);

    Label1 = Label(this, "Label1", QStringLiteral("开始时间 从:"), QRect(12, 14, 84, 22));
    dtpStartDate = new QDateEdit(this);
    dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    dtpStartDate->setGeometry(96, 14, 100, 22);
    dtpStartTime = new QTimeEdit(QTime(0, 0, 0), this);
    dtpStartTime->setObjectName(QStringLiteral("dtpStartTime"));
    dtpStartTime->setGeometry(198, 14, 76, 22);
    Label2 = Label(this, "Label2", QStringLiteral("到"), QRect(280, 14, 20, 22));
    dtpEndDate = new QDateEdit(this);
    dtpEndDate->setObjectName(QStringLiteral("dtpEndDate"));
    dtpEndDate->setGeometry(300, 14, 100, 22);
    dtpEndTime = new QTimeEdit(QTime(23, 59, 59), this);
    dtpEndTime->setObjectName(QStringLiteral("dtpEndTime"));
    dtpEndTime->setGeometry(402, 14, 76, 22);
    for (QDateEdit *d : {dtpStartDate, dtpEndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    for (QTimeEdit *t : {dtpStartTime, dtpEndTime})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    btnSearch = Button(this, "btnSearch", QStringLiteral("检索"), QRect(486, 12, 62, 26));

    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(12, 48, 536, 300);
    Grid->setColumnCount(4);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setColumnWidth(0, 40);
    Grid->setColumnWidth(1, 160);
    Grid->setColumnWidth(2, 110);
    Grid->horizontalHeader()->setStretchLastSection(true);

    lblTotal = Label(this, "lblTotal", QString(), QRect(12, 360, 260, 22));
    lblYield = Label(this, "lblYield", QString(), QRect(290, 360, 260, 22));

    // A QTimer repeats by default; single shot makes it one automatic search. It is started in
    // FormCreate, not here.
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &TfrmAccountDV::btnSearchClick);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmAccountDV::btnSearchClick);
    resetGrid(2);
}

// Defined here because the header only declares TCustFunds, and unique_ptr needs the complete type
// to delete it.
TfrmAccountDV::~TfrmAccountDV() = default;

void TfrmAccountDV::ApplyCaptions()
{
    // The search button keeps its design caption through the form's translation (tag 99); its
    // own key still lets a language file name it. The heading row is written again now that
    // the text table is there.
    btnSearch->setText(GetFormText("SearchButton", btnSearch->text()));
    // This also empties a list that is already showing.
    resetGrid(2);
}

void TfrmAccountDV::FormCreate()
{
    TfrmBaseDlgEx::FormCreate();
    // Until this runs m_funds is null: a search returns at once, and Funds() must not be called.
    m_funds = std::make_unique<TCustFunds>();
    const QDate today = QDate::currentDate();
    dtpStartDate->setDate(today.addDays(-1));
    dtpEndDate->setDate(today);
    m_timer.start();
}

// Leaves an empty grid of the given number of data rows under a fresh heading row, so resetGrid(2)
// makes three grid rows. Clearing deletes the old heading cells as well, which is why they are
// written again each time.
void TfrmAccountDV::resetGrid(int rows)
{
    Grid->clearContents();
    Grid->setRowCount(rows + 1);
    const QString heading[] = {QString(), GetFormText("GridDate", QStringLiteral("日期")),
                               GetFormText("GridAmount", QStringLiteral("金额")),
                               GetFormText("GridNote", QStringLiteral("说明"))};
    for (int c = 0; c < 4; ++c) {
        setCell(c, 0, heading[c]);
        // The real header is hidden, so row 0 gets the button colour to look like one. setCell
        // must come first: it creates the item.
        Grid->item(0, c)->setBackground(palette().button());
    }
}

void TfrmAccountDV::setCell(int col, int row, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Column 2 holds the amounts; its heading is aligned with them.
    if (col == 2)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The table takes ownership of the item and deletes the one it replaces.
    Grid->setItem(row, col, item);
}

QString TfrmAccountDV::Cell(int Col, int Row) const
{
    const QTableWidgetItem *item = Grid->item(Row, Col);
    return item ? item->text() : QString();
}

int TfrmAccountDV::RowCount() const
{
    return Grid->rowCount();
}

void TfrmAccountDV::btnSearchClick()
{
    // The timer could fire while a search waits for its reply (the wait pumps events) and
    // start a second one into the same list.
    m_timer.stop();
    if (m_searching || !m_funds)
        return;
    resetGrid(2);
    const double start = dateTimeOf(dtpStartDate, dtpStartTime);
    const double end = dateTimeOf(dtpEndDate, dtpEndTime);
    // The button stays off during the wait; m_searching also covers direct calls.
    btnSearch->setEnabled(false);

    TCustFund_Query query;
    // Without a customer the query keeps its own defaults for id and type.
    if (const TCustomerItem *c = Customer()) {
        query.CustId = c->CustId;
        query.CustiType = c->itype;
    }
    query.CompId = "ROOT";
    query.SubCust = 1;
    query.stype = "DV";
    query.dtStart = start;
    query.dtEnd = end;

    // The dialog can be destroyed while the query waits. The pointer then turns null, and no
    // member may be touched any more, not even m_searching.
    QPointer<TfrmAccountDV> self(this);
    m_searching = true;
    m_funds->Clear();
    bool ok = false;
    // An injected function takes the place of the session. With neither, ok stays false and the
    // search counts as failed.
    if (m_queryFunds)
        ok = m_queryFunds(query, *m_funds);
    else if (Session())
        ok = Session()->QueryFunds(query, *m_funds);
    if (!self)
        return;
    m_searching = false;

    // After a failed query the grid stays blank from the reset above and the total shows zero.
    double total = 0;
    if (ok) {
        const int n = m_funds->Count();
        // At least two data rows remain: no items still give three grid rows with the heading,
        // five items give six.
        resetGrid(std::max(2, n));
        for (int i = 0; i < n; ++i) {
            const TCustFundItem *f = m_funds->Items(i);
            // Row 0 is the heading, so item 0 goes to row 1 and is numbered 1.
            setCell(0, i + 1, QString::number(i + 1));
            setCell(1, i + 1, FormatDateTimeSec(QStringLiteral("yyyy-mm-dd hh:nn:ss"), u'-', f->DTLOG));
            setCell(2, i + 1, FormatPrice(2, true, f->AMOUNT));
            setCell(3, i + 1, FromGbk(f->DES));
            total += f->AMOUNT;
        }
    }
    lblTotal->setText(FormatFormText("Total", QStringLiteral("红利收益： %s"), {FormatPrice(2, true, total)}));
    QByteArray yield;
    // An injected function wins over the data module. When the parameter is not found, yield stays
    // empty and the label shows its text without a figure.
    if (m_param) {
        yield = m_param("SYSBalancePF");
    } else if (AppDM) {
        TSYSParamItem *item = nullptr;
        if (AppDM->SysParams().FindParam("SYSBalancePF", item) && item)
            yield = item->ParamValue;
    }
    lblYield->setText(FormatFormText("DailyYield", QStringLiteral("收益率(日)：万分之%s"), {yield}));
    btnSearch->setEnabled(true);
}
