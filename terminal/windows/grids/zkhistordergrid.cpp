/*
 * Fills a grid with closed trades, one row per record of the history list. Reload does the work
 * inside a single model rebuild: it empties the grid, locks the list, sets the row count and
 * writes each record's texts and figures. SetHistorys triggers it but SetProducts does not, so the
 * products have to be set first or the rows stay blank until the next Reload. Titles, widths and
 * figure kinds come from constant tables indexed by TColumn.
 */
#include "terminal/windows/grids/zkhistordergrid.h"

#include "public/gbktext.h"
#include "public/numeric.h"
#include "public/tools.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/windows/grids/gridpictures.h"
#include "terminal/windows/grids/gridtexts.h"
#include "terminal/windows/grids/tradegridsetup.h"

#include <QMutexLocker>

namespace {

// The title is UTF-8, as columnTitle decodes it that way.
struct ColumnLayout
{
    const char *title;
    int width;
};

// Entries follow the order of TColumn. One left out still compiles and gives the last column a
// null title and zero width, so a new column has to be added here, in kFigures and in the enum at
// the same position.
constexpr ColumnLayout kColumns[TZKHistOrderGrid::ColumnCount] = {
    {"订单", 80}, {"商品", 60},      {"类型", 40},   {"数量", 50}, {"开仓时间", 100}, {"建仓价", 55}, {"止损", 55},
    {"止盈", 55}, {"平仓时间", 100}, {"平仓价", 50}, {"利润", 83}, {"加工费", 50},    {"利息", 50},
};

using F = TTradeFigure;
// The three Text entries are the columns Reload writes with SetDataCell; the others are written as
// numbers with SetDataValue.
constexpr TTradeFigure kFigures[TZKHistOrderGrid::ColumnCount] = {F::Text,
                                                                  F::Text,
                                                                  F::Text,
                                                                  F::GroupedLots,
                                                                  F::TimeMin,
                                                                  F::GroupedPrice,
                                                                  F::GroupedPriceBlank,
                                                                  F::GroupedPriceBlank,
                                                                  F::TimeMin,
                                                                  F::GroupedPriceBlank,
                                                                  F::Amount,
                                                                  F::AmountBlank,
                                                                  F::AmountBlank};

// An index outside the table gives an empty title instead of a read past its end.
QString columnTitle(int DataCol)
{
    if (DataCol < 0 || DataCol >= TZKHistOrderGrid::ColumnCount)
        return {};
    return QString::fromUtf8(kColumns[DataCol].title);
}

} // namespace

TZKHistOrderGridModel::TZKHistOrderGridModel(QObject *parent) : TTradeGridModel(kFigures, parent) {}

TZKHistOrderGridModel::~TZKHistOrderGridModel() = default;

// The base class receives the model, and m_trades is a typed pointer to it that owns nothing. The
// cast depends on GridModel() returning the model created here.
TZKHistOrderGrid::TZKHistOrderGrid(QWidget *Owner)
    : TZKColGrid(std::make_unique<TZKHistOrderGridModel>(), Owner)
    , m_trades(static_cast<TZKHistOrderGridModel *>(GridModel()))
    , m_arrowUp(GridPicture(QStringLiteral(":/bitmaps/ARROW_UP3")))
    , m_arrowDown(GridPicture(QStringLiteral(":/bitmaps/ARROW_DOWN3")))
{
    int widths[ColumnCount];
    for (int col = 0; col < ColumnCount; ++col)
        widths[col] = kColumns[col].width;
    SetUpTradeGrid(*this, widths, 5);
}

TZKHistOrderGrid::~TZKHistOrderGrid() = default;

// The grid keeps a plain pointer, so the list must outlive it or be replaced with null, which
// empties the grid.
void TZKHistOrderGrid::SetHistorys(TCustHistorys *List)
{
    m_historys = List;
    Reload();
}

void TZKHistOrderGrid::Reload()
{
    // Declared before the lock and so destroyed after it: the mutex is already free when the
    // rebuild ends and views react to the reset.
    TZKColGridModel::TRebuild rebuild(*m_trades);
    ClearData();
    if (!m_historys)
        return;
    QMutexLocker historyLock(&m_historys->Mutex());
    const int count = m_historys->Count();
    SetDataRowCount(count);
    const TSideTexts sides = ReadSideTexts(*this);
    // The result can be ignored here, since ClearData has just removed the figures whose texts
    // might be outdated.
    m_trades->Numbers().Sync();
    for (int i = 0; i < count; ++i) {
        const TCustHistoryItem *trade = m_historys->Items(i);
        // A missing record and an unknown symbol both end as a null product. The row is skipped,
        // not dropped, so row i still stands for record i.
        const TProductItem *product = trade && m_products ? m_products->FindItem(trade->SYMBOL) : nullptr;
        if (!product)
            continue; // no product: the row stays blank
        TBillRow row;
        row.BillId = trade->OPENBILLID;
        row.Digit = product->PriceDigits();
        // Comes before the figures, because SetDataValue may format a long one at once and needs
        // the row's decimals by then.
        m_trades->SetRow(i, row);
        SetDataCell(colBillId, i, FromGbk(trade->OPENBILLID));
        m_trades->SetCellPicture(colBillId, i, trade->MTMPL >= 0 ? m_arrowUp : m_arrowDown,
                                 TCellPicturePos::BeforeText);
        SetDataCell(colName, i, FromGbk(product->sName));
        SetDataCell(colType, i, sides.Of(trade->ITYPE));
        m_trades->SetDataValue(colLots, i, AmountToLots(*product, qint64(trade->AMOUNT)));
        m_trades->SetDataValue(colOpenTime, i, trade->OPENDT);
        m_trades->SetDataValue(colOpenPrice, i, trade->OPENPRICE);
        m_trades->SetDataValue(colStop, i, trade->Stop);
        m_trades->SetDataValue(colLimit, i, trade->Limit);
        m_trades->SetDataValue(colCloseTime, i, trade->CLOSEDT);
        m_trades->SetDataValue(colClosePrice, i, trade->CLOSEPRICE);
        m_trades->SetDataValue(colProfit, i, trade->MTMPL);
        m_trades->SetDataValue(colComm, i, trade->Comm);
        m_trades->SetDataValue(colPrms, i, trade->Prms);
    }
}

void TZKHistOrderGrid::ApplyTitles()
{
    ApplyTradeGridTitles(*this, columnTitle);
}
