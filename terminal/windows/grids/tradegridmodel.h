#pragma once

#include "terminal/windows/grids/gridnumbers.h"
#include "terminal/windows/grids/zkcolgridmodel.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <vector>

class TCustBillItem;
class TProductItem;

// What a row of a trade grid remembers of its record between calls: copies, never a pointer
// into the list (a push replaces records at any wait).
struct TBillRow
{
    QByteArray BillId;
    QByteArray stype;
    quint64 SymbolKey = 0; // 0: the row was left blank (its product is missing)
    int Digit = 0;
};

// How a figure of a trade grid's column reads. Prices take the decimals of the row's product;
// amounts two decimals; lots two decimals below a tenth and one otherwise; times are record
// dates (days since 30 December 1899) read as "yyyy.mm.dd hh:nn", or only the time of day for a
// value below one day. "Blank" shows a zero as an empty cell, "Grouped" writes thousands
// separators.
enum class TTradeFigure {
    Text, // no figure: the column holds texts
    Price,
    PriceBlank,
    GroupedPrice,
    GroupedPriceBlank,
    Amount,
    AmountBlank,
    Lots,
    GroupedLots,
    TimeSec, // a time of day below one day: "hh:nn:ss"
    TimeMin, // a time of day below one day: "hh:nn"
};

// The cells of a trade grid (positions, pending orders, history): names and ids as texts,
// prices, amounts, lots and times as figures (the raw-value role, so a time sorts by date and a
// loss below a profit) whose texts are made when their row is painted or its column measured.
// Each row keeps a copy of what it shows (TBillRow); a reload rebuilds them all.
class TTradeGridModel : public TZKColGridModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTradeGridModel)

public:
    // Figures: how each data column reads (the columns beyond it hold texts).
    explicit TTradeGridModel(std::span<const TTradeFigure> Figures, QObject *parent = nullptr);
    ~TTradeGridModel() override;

    // nullptr outside the rows.
    const TBillRow *Row(int DataRow) const;
    int RowCount() const { return int(m_rows.size()); }
    // What row DataRow shows, while rebuilding (before its figures).
    void SetRow(int DataRow, const TBillRow &Row);

    // The cells the positions and pending-order grids share (their columns are
    // TTradeGridColumns), for a rebuild of row DataRow: the id, the product's name and the type
    // as texts; the open lots, open price, stop, limit and open time as figures.
    void WriteOrderCells(int DataRow, const TCustBillItem &Bill, const TProductItem &Product, const QString &Name,
                         const QString &Type);

    // The kept number texts, for a rebuild of the rows (Sync first).
    TNumberTexts &Numbers() { return m_numbers; }
    TTradeFigure Figure(int DataCol) const;

    void ClearData() override;

protected:
    QString ValueText(int DataCol, int DataRow, double Value) const override;
    int ValueChars(int DataCol, int DataRow, double Value) const override;

private:
    int digits(int DataRow) const;

    std::vector<TTradeFigure> m_figures;
    std::vector<TBillRow> m_rows;
    mutable TNumberTexts m_numbers;
    const QString m_dateFormat;
};
