#pragma once

#include "terminal/windows/grids/tradegridmodel.h"
#include "terminal/windows/grids/zkcolgrid.h"

#include <QPixmap>

class TCustHistorys;
class TProducts;

// The cells of the closed trades: ids, names and sides as texts; lots, prices, profits, fees and
// the open and close times as figures.
class TZKHistOrderGridModel final : public TTradeGridModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKHistOrderGridModel)

public:
    explicit TZKHistOrderGridModel(QObject *parent = nullptr);
    ~TZKHistOrderGridModel() override;
};

// The closed trades of the chosen date range, one row per record of the history list, with an
// up arrow before the id of a trade that made money (or nothing) and a down arrow before a
// loss. It raises no events.
//
//     grid->SetSYSResources(&AppDM->Resources());
//     grid->ApplyStandardLook();
//     grid->SetProducts(&AppDM->Products());
//     grid->SetHistorys(&AppDM->Historys());
//     grid->ApplyTitles();
class TZKHistOrderGrid final : public TZKColGrid
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKHistOrderGrid)

public:
    enum TColumn {
        colBillId,
        colName,
        colType,
        colLots,
        colOpenTime,
        colOpenPrice,
        colStop,
        colLimit,
        colCloseTime,
        colClosePrice,
        colProfit,
        colComm,
        colPrms,
        ColumnCount
    };

    explicit TZKHistOrderGrid(QWidget *Owner = nullptr);
    ~TZKHistOrderGrid() override;

    TProducts *Products() const { return m_products; }
    void SetProducts(TProducts *List) { m_products = List; }
    TCustHistorys *Historys() const { return m_historys; }
    void SetHistorys(TCustHistorys *List);

    void Reload();
    void ApplyTitles() override;

    TZKHistOrderGridModel *HistModel() const { return m_trades; }
    const QPixmap &ArrowUp() const { return m_arrowUp; }
    const QPixmap &ArrowDown() const { return m_arrowDown; }

private:
    TZKHistOrderGridModel *m_trades;
    TProducts *m_products = nullptr;
    TCustHistorys *m_historys = nullptr;
    QPixmap m_arrowUp;   // "ARROW_UP3", 18 x 19
    QPixmap m_arrowDown; // "ARROW_DOWN3"
};
