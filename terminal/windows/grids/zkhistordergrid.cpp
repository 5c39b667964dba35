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

struct ColumnLayout
{
    const char *title;
    int width;
};

constexpr ColumnLayout kColumns[TZKHistOrderGrid::ColumnCount] = {
    {"订单", 80}, {"商品", 60},      {"类型", 40},   {"数量", 50}, {"开仓时间", 100}, {"建仓价", 55}, {"止损", 55},
    {"止盈", 55}, {"平仓时间", 100}, {"平仓价", 50}, {"利润", 83}, {"加工费", 50},    {"利息", 50},
};

} // namespace

TZKHistOrderGrid::TZKHistOrderGrid(QWidget *Owner)
    : TZKColGrid(Owner)
    , m_arrowUp(GridPicture(QStringLiteral(":/bitmaps/ARROW_UP3")))
    , m_arrowDown(GridPicture(QStringLiteral(":/bitmaps/ARROW_DOWN3")))
{
    int widths[ColumnCount];
    for (int col = 0; col < ColumnCount; ++col)
        widths[col] = kColumns[col].width;
    SetUpTradeGrid(*this, widths, 5);
}

TZKHistOrderGrid::~TZKHistOrderGrid() = default;

void TZKHistOrderGrid::SetHistorys(TCustHistorys *List)
{
    m_historys = List;
    Reload();
}

void TZKHistOrderGrid::Reload()
{
    TZKColGridModel::TRebuild rebuild(*GridModel());
    ClearData();
    if (!m_historys)
        return;
    QMutexLocker historyLock(&m_historys->Mutex());
    const int count = m_historys->Count();
    SetDataRowCount(count);
    const TGridText sell = SideText(0);
    const TGridText buy = SideText(1);
    const QString sellText = FromGbk(GetResText(sell.Key, ToGbk(sell.Default)));
    const QString buyText = FromGbk(GetResText(buy.Key, ToGbk(buy.Default)));
    const QString dateFormat = BillDateFormat();
    const QChar separator = QLatin1Char(BillDateSeparator);
    for (int i = 0; i < count; ++i) {
        const TCustHistoryItem *trade = m_historys->Items(i);
        const TProductItem *product = trade && m_products ? m_products->FindItem(trade->SYMBOL) : nullptr;
        if (!product)
            continue; // no product: the row stays blank
        const int D = product->PriceDigits();
        SetDataCell(colBillId, i, FromGbk(trade->OPENBILLID));
        GridModel()->SetCellPicture(colBillId, i, trade->MTMPL >= 0 ? m_arrowUp : m_arrowDown,
                                    TCellPicturePos::BeforeText);
        SetDataCell(colName, i, FromGbk(product->sName));
        SetDataCell(colType, i, trade->ITYPE == 0 ? sellText : buyText);
        SetDataCell(colLots, i, LotsText(*product, trade->AMOUNT, true));
        SetDataCell(colOpenTime, i, FormatDateTimeMin(dateFormat, separator, trade->OPENDT));
        SetDataCell(colOpenPrice, i, FormatAmount(D, trade->OPENPRICE));
        SetDataCell(colStop, i, FormatAmount(D, true, trade->Stop));
        SetDataCell(colLimit, i, FormatAmount(D, true, trade->Limit));
        SetDataCell(colCloseTime, i, FormatDateTimeMin(dateFormat, separator, trade->CLOSEDT));
        SetDataCell(colClosePrice, i, FormatAmount(D, true, trade->CLOSEPRICE));
        SetDataCell(colProfit, i, FormatAmount(2, trade->MTMPL));
        SetDataCell(colComm, i, FormatAmount(2, true, trade->Comm));
        SetDataCell(colPrms, i, FormatAmount(2, true, trade->Prms));
    }
}

void TZKHistOrderGrid::ApplyTitles()
{
    for (int i = 0; i < DataColCount() && i < ColumnCount; ++i) {
        SetColumnHeader(i, FromGbk(GetClassResText(GridTitleKey(i), ToGbk(QString::fromUtf8(kColumns[i].title)))));
        SetColumnAlignment(i, BillGridAlignment(i), BillGridAlignment(i));
    }
}
