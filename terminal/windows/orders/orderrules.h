#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TCustBillItem;
class TProductItem;

// The arithmetic and the checks that the order dialogs share, free of widgets so that every
// rule can be tried on its own. Prices are rounded to the product's decimals before they are
// compared or sent: 0.8800 - 0.0015 is 0.8785000000000001 in binary, and a stop the user set
// exactly on its bound would otherwise be refused.

// A price shown in two sizes on the sell and buy panels: the last digits large, the rest small.
struct TPriceParts
{
    QString Large;
    QString Small;
};
// FormatPrice(D, Value) cut before its last 2 characters (D >= 2 or D <= 0) or its last 3 (D = 1):
// 4892.78 gives "4892." and "78".
TPriceParts SplitPrice(int D, double Value);

// The whole part of a quantity or amount computed from lots, truncated after a relative
// tolerance of 1e-9: 0.3 / 0.1 is 2.9999999999999996 and stands for 3, while 0.25 / 0.1 = 2.5
// still gives 2. Saturates to the int range; NaN gives 0.
int WholePart(double x);
// The same in 64 bits, for amounts: a quantity the server offers times a contract size may
// pass the 32-bit range. Saturates to the qint64 range; NaN gives 0.
qint64 WholeAmount(double x);

// The most an order's amount may be: the largest value of the record's 32-bit field.
inline constexpr qint64 AmountLimit = 2147483647;
// Qty x UnitSize, computed in 64 bits.
inline qint64 OrderAmount(int Qty, int UnitSize)
{
    return qint64(Qty) * qint64(UnitSize);
}

// Price rounded to D decimals, ties to the even neighbour.
double RoundPrice(double Price, int D);

// The text of a number with as few digits as read back to the same double ("4892.78").
QString ShortestDecimal(double Value);

// One entry of a quantity list: whole quantity units, shown as lots.
struct TQuantityEntry
{
    int Units = 0;
    QString Text;
};
// The quantities offered to the user. With a company list ("1;5;10", quantity units) its
// pieces, otherwise the built-in list; each shown as units x LotScale by the scale rule. Limit
// (the open quantity of a position, 0 for none) drops the entries above it and puts Limit first
// when the list does not hold it. Pieces that are not whole positive numbers are skipped and
// handed back in BadPieces; a company list without one good piece falls back to the built-in
// list. No entries at all when LotScale is not positive or a limit is given that is not.
QList<TQuantityEntry> BuildQuantityList(const QByteArray &QtyList, double LotScale, int Limit,
                                        QStringList *BadPieces = nullptr);

// Margin both sides of a market order of Amount would need, in the account's money.
struct TMarginPair
{
    double Sell = 0;
    double Buy = 0;
};
TMarginPair MarginEstimate(const TProductItem &Product, qint64 Amount);
// "20.00 / 21.00 CNY".
QString MarginText(const TMarginPair &Margin);

// The price field a check refused (None: the order may go).
enum class TOrderField {
    None,
    Stop,      // edtStop
    Limit,     // edtLimit
    Stop2,     // edtStop2
    Limit2,    // edtLimit2
    StopLimit, // edtStopLimit (entry price)
};

// A market order's stop and limit against the market (stop and limit bounds of the product);
// 0 means none and is not checked.
TOrderField CheckMarketOrder(const TProductItem &Product, const TCustBillItem &Order);
// A pending order: the entry price against the market (it must not be 0), then its stop and
// limit against the entry price (StopPips and LimitPips points of 10^-D).
TOrderField CheckPendingOrder(const TProductItem &Product, const TCustBillItem &Order);
// New stop and limit of an open position: a value that is 0 or unchanged is not checked; the
// others must respect the stop and limit bounds against the market. Refuses with Stop or Limit.
TOrderField CheckPositionChange(const TProductItem &Product, bool IsSell, double Stop, double Limit, double OldStop,
                                double OldLimit);

// The nearest allowed stop and limit of a pending order, measured from its entry price.
struct TPendingBounds
{
    double StopBound = 0;
    double LimitBound = 0;
};
TPendingBounds PendingBounds(const TProductItem &Product, bool IsSell, double OpenPrice);
// A pending order's new stop and limit against its bounds (0: none, not checked). Refuses
// with Stop2 or Limit2.
TOrderField CheckPendingStops(const TPendingBounds &Bounds, bool IsSell, double Stop, double Limit);

// The kind of pending order an entry price makes: for a buy "ES" above the market price and
// "EL" otherwise; for a sell "EL" above it and "ES" otherwise.
QByteArray PendingKind(bool IsSell, double OpenPrice, double MarketPrice);
// The kind the type combo names: index 0 "止盈" is a limit ("EL"), 1 "止损" a stop ("ES").
QByteArray ChosenPendingKind(int TypeIndex);

// A price that the user chose to set (its box checked, or the entry price) and that comes out at
// or below 0 is no price: a stop distance larger than the price gives a negative stop, one equal
// to it gives 0, which the server reads as "no stop". The first such field, None when all are
// above 0. Pending: the entry price and the fields of the pending page.
TOrderField CheckPositivePrices(const TCustBillItem &Order, bool Pending, bool StopChosen, bool LimitChosen);
