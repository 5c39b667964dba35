#pragma once

#include "public/tickrec.h"
#include "terminal/windows/grids/gridevents.h"
#include "terminal/windows/grids/gridnumbers.h"
#include "terminal/windows/grids/tradegridmodel.h"
#include "terminal/windows/grids/tradegridsetup.h"
#include "terminal/windows/grids/zkcolgrid.h"

#include <QByteArray>
#include <QHash>

#include <vector>

class TCustBillItem;
class TCustBills;
class TCustomerItem;
class TProducts;

// The cells of the open positions: ids and names as texts, lots, prices, amounts and the time as
// figures (the raw-value role) whose texts are made when their row is painted. A tick stores the
// close price, margin and profit of the rows of its symbol and signals those cells only.
class TZKOrderGridModel final : public TTradeGridModel, public TTradeGridColumns
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKOrderGridModel)

public:
    explicit TZKOrderGridModel(QObject *parent = nullptr);
    ~TZKOrderGridModel() override;

    // What row DataRow shows, while rebuilding (before WriteTickCells of the row); indexed by
    // its symbol.
    void SetRow(int DataRow, const TBillRow &Row);
    // Stores the tick-driven figures of a row from its bill; signals the cells that changed.
    void WriteTickCells(int DataRow, const TCustBillItem &Bill);
    // The rows of the tick's symbol, from the bills at the same index (a row whose bill is no
    // longer there is skipped). The number of rows rewritten.
    int ApplyTick(const TTickRec &Tick, const TCustBills &Bills);

    void ClearData() override;

private:
    // Symbol key to the rows of that symbol, built with the rows.
    QHash<quint64, std::vector<int>> m_index;
};

// The open positions of the account, one row per bill of the list in list order. The owner
// sets the product list, then the bills and the customer, and feeds it the ticks:
//
//     grid->ApplyStandardLook();
//     grid->SetSYSResources(&AppDM->Resources());
//     grid->SetProducts(&AppDM->Products());
//     grid->ApplyTitles();
//     grid->SetBills(&AppDM->Bills());
//     grid->SetCustomer(&AppDM->Customer());
//     connect(grid, &TZKOrderGridS::OnBillSelected, this, &TfrmExplorer::HandleBillSelected);
//     ... when the positions changed: grid->Reload();   on a tick: grid->UpdateTick(tick);
//
// A double click on the stop or limit cell raises OnBillStopLimit (tpStop, tpLimit), on any
// other cell but the BillId OnBillCloseTradeEvent. Every reload makes the first position the
// current row and reports it through OnBillSelected; so does every later change of the row.
class TZKOrderGridS final : public TZKColGrid
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKOrderGridS)

public:
    using TColumn = TZKOrderGridModel::TColumn;

    explicit TZKOrderGridS(QWidget *Owner = nullptr);
    ~TZKOrderGridS() override;

    // Lists and records shown (not owned; they outlive the grid or are replaced first).
    TProducts *Products() const { return m_products; }
    void SetProducts(TProducts *List) { m_products = List; }
    TCustBills *Bills() const { return m_bills; }
    void SetBills(TCustBills *List);
    TCustomerItem *Customer() const { return m_customer; }
    void SetCustomer(TCustomerItem *Item);

    // Rebuilds every row from the bills, then selects and reports the first one.
    void Reload();
    // The close price, margin and profit of the positions of the tick's symbol; the bill list
    // has taken the tick before.
    void UpdateTick(const TTickRec &Tick);

    void DataCellDblClick(int DataRow, int DataCol) override;
    void DataRowSelected(int DataRow) override;
    void ApplyStandardLook() override;
    void ApplyTitles() override;

signals:
    void OnBillCloseTradeEvent(QObject *Sender, const QByteArray &BillId);
    void OnBillStopLimit(QObject *Sender, const QByteArray &BillId, TTradePendType Atptype);
    void OnBillSelected(QObject *Sender, const QByteArray &BillId, const QByteArray &sType);

private:
    // The row's copy when the row is within the list as well (a push may have shrunk it before
    // the grid was reloaded); nullptr otherwise.
    const TBillRow *currentBill(int DataRow) const;

    TZKOrderGridModel *m_orders;
    TProducts *m_products = nullptr;
    TCustBills *m_bills = nullptr;
    TCustomerItem *m_customer = nullptr;
};
