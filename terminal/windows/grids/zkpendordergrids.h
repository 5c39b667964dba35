#pragma once

#include "terminal/windows/grids/gridevents.h"
#include "terminal/windows/grids/tradegridmodel.h"
#include "terminal/windows/grids/tradegridsetup.h"
#include "terminal/windows/grids/zkcolgrid.h"

#include <QByteArray>

class TCustBills;
class TProducts;
struct TTickRec;

// The cells of the pending orders: ids, names and types as texts; lots, the order's price, its
// stop and limit and its time as figures. The columns of the positions grid that follow the
// market (close price, margin, profit, fees) stay empty: an order that is not filled has none.
class TZKPendOrderGridModel final : public TTradeGridModel, public TTradeGridColumns
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKPendOrderGridModel)

public:
    explicit TZKPendOrderGridModel(QObject *parent = nullptr);
    ~TZKPendOrderGridModel() override;
};

// The pending orders of the account, one row per order of the list in list order; ticks do not
// change it. A double click anywhere on an order raises OnBillPendViewEvent; a new current row
// raises OnPendBillSelected. Reloading selects nothing.
//
//     grid->SetSYSResources(&AppDM->Resources());
//     grid->SetProducts(&AppDM->Products());
//     grid->ApplyStandardLook();
//     grid->ApplyTitles();
//     grid->SetBills(&AppDM->PendBills());
class TZKPendOrderGridS final : public TZKColGrid, public TTradeGridColumns
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKPendOrderGridS)

public:
    explicit TZKPendOrderGridS(QWidget *Owner = nullptr);
    ~TZKPendOrderGridS() override;

    TProducts *Products() const { return m_products; }
    void SetProducts(TProducts *List) { m_products = List; }
    TCustBills *Bills() const { return m_bills; }
    void SetBills(TCustBills *List);

    void Reload();
    // Pending orders show no live values: a tick changes no cell of this grid.
    void UpdateTick(const TTickRec &) {}

    TZKPendOrderGridModel *PendModel() const { return m_orders; }

    void DataCellDblClick(int DataRow, int DataCol) override;
    void DataRowSelected(int DataRow) override;
    void ApplyTitles() override;

signals:
    void OnBillPendViewEvent(QObject *Sender, const QByteArray &BillId);
    void OnPendBillSelected(QObject *Sender, const QByteArray &BillId, const QByteArray &sType);

private:
    const TBillRow *currentBill(int DataRow) const;

    TZKPendOrderGridModel *m_orders;
    TProducts *m_products = nullptr;
    TCustBills *m_bills = nullptr;
};
