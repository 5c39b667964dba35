#pragma once

#include "terminal/windows/base/frmbasedlgex.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class TCustFund_Query;
class TCustFunds;

// The dividends of a period: the dividend movements ("DV") of the customer queried from the
// trade server, listed with their total and the daily yield of the server parameters. The
// first search runs by itself half a second after the window opens.
//
//     auto dlg = TfrmBaseDlgEx::Create<TfrmAccountDV>(this);
//     dlg->exec();
class TfrmAccountDV final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAccountDV)

public:
    // The fund query (request 6003); default: the session's.
    using TQueryFundsFn = std::function<bool(const TCustFund_Query &Query, TCustFunds &Funds)>;
    // The text of a server parameter, empty when absent; default: the data module's.
    using TParamFn = std::function<QByteArray(const QByteArray &Name)>;

    explicit TfrmAccountDV(QWidget *parent = nullptr);
    ~TfrmAccountDV() override;

    void SetQueryFunds(TQueryFundsFn Fn) { m_queryFunds = std::move(Fn); }
    void SetParam(TParamFn Fn) { m_param = std::move(Fn); }

    // "检索". A search that starts while another waits for its reply is ignored.
    void btnSearchClick();
    // Grid text of column Col, row Row (row 0 the heading).
    QString Cell(int Col, int Row) const;
    int RowCount() const;
    TCustFunds &Funds() const { return *m_funds; }
    QTimer &Timer() { return m_timer; }

    QDateEdit *dtpStartDate, *dtpEndDate;
    QTimeEdit *dtpStartTime, *dtpEndTime;
    QLabel *Label1, *Label2, *lblTotal, *lblYield;
    QPushButton *btnSearch;
    QTableWidget *Grid;

protected:
    void FormCreate() override;
    void ApplyCaptions() override;

private:
    void resetGrid(int rows);
    void setCell(int col, int row, const QString &text);

    std::unique_ptr<TCustFunds> m_funds;
    QTimer m_timer;
    TQueryFundsFn m_queryFunds;
    TParamFn m_param;
    bool m_searching = false;
};
