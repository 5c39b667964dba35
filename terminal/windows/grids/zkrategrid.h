#pragma once

#include "public/numeric.h"
#include "public/tickrec.h"
#include "terminal/windows/grids/gridevents.h"
#include "terminal/windows/grids/gridnumbers.h"
#include "terminal/windows/grids/zkcolgrid.h"

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QRecursiveMutex>
#include <QTimer>

#include <vector>

class TProducts;

// One row of the quote board: a copy of what the board needs of its product, so that a product
// push that replaces the list never leaves the board pointing into freed records.
struct TRowDatas
{
    QByteArray Symbol;
    QByteArray sName;
    qint16 Direction = 0;   // of the last tick: -1 fell, 0 unchanged or no tick yet, 1 rose
    qint32 State = 0;       // the product's State; 1 means tradable
    qint32 Digit = 0;       // price decimals
    qint32 FlickerTime = 0; // milliseconds of highlight left; TickFlickerTime after a tick
};

// The quote board's rows and cells: names as texts, bid and ask as figures (the raw-value role)
// whose texts are made when their row is painted. A tick changes one row and signals that row
// only; the ageing of the highlight signals the price cells of the rows whose look changes.
class TZKRateGridModel final : public TZKColGridModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKRateGridModel)

public:
    enum TColumn { colArrow, colName, colBid, colAsk, colChart, ColumnCount };

    static constexpr qint32 TickFlickerTime = 1200; // highlight after a tick
    static constexpr qint32 AgeingStep = 500;       // what one timer event takes off
    static constexpr qint32 AgedFlickerTime = 200;  // where a moved row's highlight rests
    static constexpr qint32 InvertedAbove = 500;    // price cells are inverted above this

    explicit TZKRateGridModel(QObject *parent = nullptr);
    ~TZKRateGridModel() override;

    const std::vector<TRowDatas> &Rows() const { return m_rows; }
    // nullptr outside the rows.
    const TRowDatas *Row(int DataRow) const;

    // A new last row with its name cell and, when not null, its chart picture.
    void AppendRow(const TRowDatas &Row, const QString &Name, const QPixmap &Chart);
    // The first row whose Symbol equals Symbol without regard to case; -1 when none.
    int IndexOfSymbol(const QByteArray &Symbol) const;
    // Writes the tick's prices into its symbol's row and signals that row. The row, or -1 for a
    // symbol that is not on the board (nothing changes then).
    int ApplyTick(const TTickRec &Tick);
    // One ageing step of the highlight. Returns the number of rows whose price cells were
    // signalled (those whose inversion ended).
    int Age();

    void ClearData() override;

protected:
    QString ValueText(int DataCol, int DataRow, double Value) const override;
    int ValueChars(int DataCol, int DataRow, double Value) const override;

private:
    std::vector<TRowDatas> m_rows;
    // The price texts of the default locale, made again when that locale changes.
    mutable TNumberTexts m_numbers;
    // Upper-cased symbols of up to 8 bytes (all a tick can carry) packed into a number, to the
    // first row of that symbol: a tick finds its row without allocating.
    QHash<quint64, int> m_index;
};

// The quote board: one row per product with a rise/fall arrow, the name, bid and ask, and a
// chart icon. The owner feeds it the product list and the ticks and connects its events:
//
//     board->ApplyStandardLook();
//     board->SetSYSResources(&AppDM->Resources());
//     board->SetProducts(&AppDM->Products());
//     board->ApplyTitles();
//     connect(board, &TZKRateGrid::OnSymbolTrade, this, &TfrmExplorer::HandleSymbolTrade);
//     ... for every tick: board->UpdateTick(tick);
//
// A double click on the bid raises OnSymbolTrade with ttSell, on the ask with ttBuy, on the name
// with ttAll (rows whose State is 0 raise nothing); on the chart icon OnSymbolNewChart when that
// event is connected, else it counts as a trade request. A new current row raises
// OnSymbolSelected.
class TZKRateGrid final : public TZKColGrid
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKRateGrid)

public:
    explicit TZKRateGrid(QWidget *Owner = nullptr);
    ~TZKRateGrid() override;

    // The product list shown (not owned; it must outlive the board or be replaced first).
    TProducts *Products() const { return m_products; }
    void SetProducts(TProducts *List);
    // Rebuilds the rows from the product list (prices stay empty until their next tick), then
    // selects and reports the first row.
    void LoadProducts();
    void UpdateTick(const TTickRec &Tick);
    int IndexOfSymbol(const QByteArray &Symbol) const;
    // Symbol of the current row; empty after ClearData.
    QByteArray SelectedSymbol() const { return m_selectedSymbol; }
    const std::vector<TRowDatas> &Rows() const { return m_rates->Rows(); }
    TZKRateGridModel *RateModel() const { return m_rates; }

    // The highlight's ageing timer (500 ms) and its handler.
    const QTimer &FlickerTimer() const { return m_flickerTimer; }
    void OnFlickerTimer();

    // The longest price the columns are widened for: a price beyond it (an absurd figure from
    // the wire) shows as marks rather than pushing the names off the board.
    static constexpr int MaxPriceChars = 16;

    // USDCNY and USDX have no chart.
    static bool HasChart(const QByteArray &Symbol);

    qint16 GetRowDirection(int DataRow) override;
    void DataCellDblClick(int DataRow, int DataCol) override;
    void DataRowSelected(int DataRow) override;
    void ClearData() override;
    void ApplyStandardLook() override;
    void ApplyTitles() override;
    void DrawCell(QPainter &Painter, int ACol, int ARow, const QRect &Rect) override;

signals:
    void OnSymbolTrade(QObject *Sender, const QByteArray &Symbol, TTradeType TradeType);
    void OnSymbolSelected(QObject *Sender, const QByteArray &Symbol);
    void OnSymbolNewChart(QObject *Sender, const QByteArray &Symbol);

protected:
    void GetCellColor(int ACol, int ARow, TGridDrawState AState, TCellColors &Colors) override;

    // Widens the two price columns for prices of Chars characters, taking the room from the name
    // column, so that the board keeps its width and the last digits of a price always show.
    void FitPriceColumns(int Chars);

private:
    TZKRateGridModel *m_rates;
    // The longest price text the columns are sized for.
    int m_priceChars = 0;
    TProducts *m_products = nullptr;
    // Keeps the rows consistent between a reload, a tick and the timer, which may meet through
    // nested event processing.
    QRecursiveMutex m_lock;
    QTimer m_flickerTimer;
    QPixmap m_chartBitmap;
    QByteArray m_selectedSymbol;
};
