/*
 * Maps the raw codes and column numbers of trade records to text-table keys, built-in texts,
 * titles and alignments. The functions keep no state.
 */
#include "terminal/windows/grids/gridtexts.h"

#include <iterator>

QString BillDateFormat()
{
    return QStringLiteral("yyyy.mm.dd hh:nn");
}

TGridText SideText(qint32 itype)
{
    if (itype == 0)
        return {"Sell", QStringLiteral("卖出")};
    return {"Buy", QStringLiteral("买入")};
}

TGridText PendTypeText(qint32 itype, const QByteArray &stype)
{
    const bool buy = itype != 0;
    // The side only picks between the two texts of a known stype; an unknown one gives an empty
    // key and text for either side.
    if (stype == "ES")
        return buy ? TGridText{"BuyES", QStringLiteral("买入止损")} : TGridText{"SellES", QStringLiteral("卖出止损")};
    if (stype == "EL")
        return buy ? TGridText{"BuyEL", QStringLiteral("买入止盈")} : TGridText{"SellEL", QStringLiteral("卖出止盈")};
    return {};
}

QString BillGridTitle(int DataCol)
{
    static const char *const titles[] = {"订单", "商品",   "类型", "数量",   "建仓价", "平仓价", "止损",
                                         "止盈", "保证金", "利润", "加工费", "利息",   "时间"};
    // The limit follows the table's length, but a title's position must match its data column.
    if (DataCol < 0 || DataCol >= int(std::size(titles)))
        return {};
    return QString::fromUtf8(titles[DataCol]);
}

Qt::Alignment BillGridAlignment(int DataCol)
{
    return DataCol <= 1 ? Qt::AlignLeft : Qt::AlignRight;
}
