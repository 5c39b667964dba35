/*
 * Does the number work behind the order dialogs: price and quantity texts, margin estimates, and
 * the checks an order's prices must pass. Market orders and position changes are measured against
 * the product's market bounds, while the stop and limit of a pending order are measured from its
 * own entry price. A check stops at the first field it refuses and returns that field, so when
 * several are wrong the order of the tests decides which one is reported. In the bound checks a
 * stop or limit of 0 means "not set" and passes; CheckPositivePrices is the one that refuses a 0
 * the user chose.
 */
#include "terminal/windows/orders/orderrules.h"

#include "public/numeric.h"
#include "public/tools.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/products.h"

#include <QLocale>

#include <cmath>
#include <limits>

TPriceParts SplitPrice(int D, double Value)
{
    const QString text = FormatPrice(D, Value);
    // With D = 1 the cut moves one character left so that the small part still holds two digits
    // beside the point: "123.4" gives "12" and "3.4".
    const qsizetype small = D == 1 ? 3 : 2;
    // A text too short to cut goes whole into Small, and Large stays empty.
    if (text.size() <= small)
        return {QString(), text};
    return {text.left(text.size() - small), text.right(small)};
}

int WholePart(double x)
{
    // Infinities must leave here: infinity minus infinity is NaN, which would defeat the tolerance
    // test below.
    if (!std::isfinite(x))
        return std::isnan(x) ? 0 : TruncToInt(x);
    const double nearest = std::nearbyint(x);
    // The tolerance is 1e-9 up to a size of 1 and grows with x beyond it: at 1000000 a gap of
    // 0.001 still counts as whole.
    if (std::fabs(x - nearest) <= 1e-9 * std::max(1.0, std::fabs(x)))
        return TruncToInt(nearest);
    return TruncToInt(x);
}

qint64 WholeAmount(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double limit = 9.2233720368547748e18; // 2^63, the first double past qint64
    // The range is tested before the casts below, because converting a double outside the qint64
    // range is undefined behaviour.
    if (x >= limit)
        return std::numeric_limits<qint64>::max();
    if (x <= -limit)
        return std::numeric_limits<qint64>::min();
    const double nearest = std::nearbyint(x);
    if (std::fabs(x - nearest) <= 1e-9 * std::max(1.0, std::fabs(x)))
        return qint64(nearest);
    return qint64(std::trunc(x));
}

double RoundPrice(double Price, int D)
{
    return RoundTo(Price, D);
}

QString ShortestDecimal(double Value)
{
    return QString::number(Value, 'g', QLocale::FloatingPointShortest);
}

namespace {

// The pieces of a company list that are whole positive numbers, joined again with ";".
QString CleanQuantityList(const QByteArray &QtyList, QStringList *BadPieces)
{
    QStringList pieces;
    SplitString(QString::fromLatin1(QtyList), QStringLiteral(";"), pieces, false);
    QStringList good;
    for (const QString &piece : pieces) {
        bool ok = false;
        // toInt refuses letters, fractions and numbers past the int range, so "1;x;2.5;10" becomes
        // "1;10" and the other two are reported. Writing the number back also turns "05" into "5".
        const int units = piece.trimmed().toInt(&ok, 10);
        if (ok && units > 0)
            good.append(QString::number(units));
        else if (BadPieces)
            BadPieces->append(piece);
    }
    return good.join(QLatin1Char(';'));
}

} // namespace

QList<TQuantityEntry> BuildQuantityList(const QByteArray &QtyList, double LotScale, int Limit, QStringList *BadPieces)
{
    QList<TQuantityEntry> entries;
    // Negated so that a NaN scale is refused too; a Limit of 0 goes on and means no limit.
    if (!(LotScale > 0) || Limit < 0)
        return entries;

    QStringList units, texts;
    const QString cleaned = QtyList.isEmpty() ? QString() : CleanQuantityList(QtyList, BadPieces);
    if (!cleaned.isEmpty()) {
        // units and texts are built from the same source with the same Limit, so that equal
        // indexes belong together; the loop at the end pairs them by index.
        SplitNumbersToStrings(cleaned, QStringLiteral(";"), units, Limit, false);
        ScaledSplitToStrings(cleaned, QStringLiteral(";"), texts, LotScale, Limit, false);
    } else {
        IntArrayToStrings(DefaultQuantityList(), units, Limit);
        ScaledIntArrayToStrings(DefaultQuantityList(), texts, LotScale, Limit);
        // The whole open quantity is always on offer, as with a company list.
        if (Limit > 0 && !units.contains(QString::number(Limit))) {
            // Both lists get the new entry at the front, otherwise each text would stand beside
            // the wrong quantity.
            units.insert(0, QString::number(Limit));
            texts.insert(0, FormatScaledQuantity(Limit * LotScale));
        }
    }
    for (qsizetype i = 0; i < units.size() && i < texts.size(); ++i)
        entries.append({units[i].toInt(), texts[i]});
    return entries;
}

TMarginPair MarginEstimate(const TProductItem &Product, qint64 Amount)
{
    TMarginPair m;
    // A fixed margin per DAmount, the same for both sides: Amount 150, DAmount 100, FMarginInit
    // 1000 and FMrgRate 50 give 1.5 x 1000 x 50 / 100 = 750. With DAmount 0 both sides stay 0
    // instead of dividing by it.
    if (Product.FMrgCal != 0) {
        if (Product.DAmount != 0)
            m.Sell = m.Buy = double(Amount) / Product.DAmount * Product.FMarginInit * Product.FMrgRate / 100;
    } else {
        // Here the margin follows the price, so the sides differ: Amount 100, Bid 20, Ask 21 and
        // FMrgRate 100 give 20 and 21.
        m.Sell = double(Amount) * Product.Bid * Product.FMrgRate / 100 / 100;
        m.Buy = double(Amount) * Product.Ask * Product.FMrgRate / 100 / 100;
    }
    return m;
}

QString MarginText(const TMarginPair &Margin)
{
    return FormatAmount(2, Margin.Sell) + QStringLiteral(" / ") + FormatAmount(2, Margin.Buy) + QStringLiteral(" CNY");
}

namespace {

bool FailsBound(const TProductItem &Product, bool IsSell, bool IsStop, double Price)
{
    bool above = false;
    // The call also sets above, the side of the bound on which the price must lie, so it has to
    // run before PriceSatisfiesBound.
    const double bound = GetStopLimitBound(Product, IsSell, IsStop, above);
    return !PriceSatisfiesBound(Price, bound, above);
}

} // namespace

TOrderField CheckMarketOrder(const TProductItem &Product, const TCustBillItem &Order)
{
    const bool sell = !Order.IsBuy();
    if (Order.Stop != 0 && FailsBound(Product, sell, true, Order.Stop))
        return TOrderField::Stop;
    if (Order.Limit != 0 && FailsBound(Product, sell, false, Order.Limit))
        return TOrderField::Limit;
    return TOrderField::None;
}

TOrderField CheckPendingOrder(const TProductItem &Product, const TCustBillItem &Order)
{
    const bool sell = !Order.IsBuy();
    bool above = false;
    const double entryBound = GetEntryPriceBound(Product, sell, Order.stype == "ES", above);
    // Unlike a stop or limit, an entry price of 0 is refused rather than skipped.
    if (Order.OpenPrice == 0 || !PriceSatisfiesBound(Order.OpenPrice, entryBound, above))
        return TOrderField::StopLimit;

    const int d = Product.PriceDigits();
    const double u = std::pow(10.0, -d);
    if (Order.Stop != 0) {
        // Buy at 0.8800 with StopPips 15 and 4 decimals: the bound is 0.8785, so a stop of 0.8785
        // passes and 0.8786 is refused. For a sell the bound is 0.8815 and the stop may not be
        // lower.
        const double bound = sell ? RoundTo(Order.OpenPrice + Product.StopPips * u, d)
                                  : RoundTo(Order.OpenPrice - Product.StopPips * u, d);
        if (sell ? Order.Stop < bound : Order.Stop > bound)
            return TOrderField::Stop2;
    }
    if (Order.Limit != 0) {
        // The limit lies on the other side of the entry price: with LimitPips 20 the same buy
        // needs at least 0.8820, a sell at most 0.8780.
        const double bound = sell ? RoundTo(Order.OpenPrice - Product.LimitPips * u, d)
                                  : RoundTo(Order.OpenPrice + Product.LimitPips * u, d);
        if (sell ? Order.Limit > bound : Order.Limit < bound)
            return TOrderField::Limit2;
    }
    return TOrderField::None;
}

TOrderField CheckPositionChange(const TProductItem &Product, bool IsSell, double Stop, double Limit, double OldStop,
                                double OldLimit)
{
    // An unchanged stop passes even when the market has since moved too close to it, so the limit
    // alone can still be edited. The comparison is exact: OldStop must be the very double the
    // field gives back.
    if (Stop != 0 && Stop != OldStop && FailsBound(Product, IsSell, true, Stop))
        return TOrderField::Stop;
    if (Limit != 0 && Limit != OldLimit && FailsBound(Product, IsSell, false, Limit))
        return TOrderField::Limit;
    return TOrderField::None;
}

// Uses the same formulas as CheckPendingOrder; a change to one must be made in the other, or the
// bounds given here and that check disagree.
TPendingBounds PendingBounds(const TProductItem &Product, bool IsSell, double OpenPrice)
{
    const int d = Product.PriceDigits();
    const double u = std::pow(10.0, -d);
    TPendingBounds b;
    if (IsSell) {
        b.StopBound = RoundTo(OpenPrice + Product.StopPips * u, d);
        b.LimitBound = RoundTo(OpenPrice - Product.LimitPips * u, d);
    } else {
        b.StopBound = RoundTo(OpenPrice - Product.StopPips * u, d);
        b.LimitBound = RoundTo(OpenPrice + Product.LimitPips * u, d);
    }
    return b;
}

TOrderField CheckPendingStops(const TPendingBounds &Bounds, bool IsSell, double Stop, double Limit)
{
    // A stop exactly on its bound passes, which relies on both values being rounded to the same
    // decimals.
    if (Stop != 0 && (IsSell ? Stop < Bounds.StopBound : Stop > Bounds.StopBound))
        return TOrderField::Stop2;
    if (Limit != 0 && (IsSell ? Limit > Bounds.LimitBound : Limit < Bounds.LimitBound))
        return TOrderField::Limit2;
    return TOrderField::None;
}

QByteArray PendingKind(bool IsSell, double OpenPrice, double MarketPrice)
{
    if (IsSell)
        return OpenPrice > MarketPrice ? QByteArrayLiteral("EL") : QByteArrayLiteral("ES");
    return OpenPrice > MarketPrice ? QByteArrayLiteral("ES") : QByteArrayLiteral("EL");
}

QByteArray ChosenPendingKind(int TypeIndex)
{
    // Any index other than 1 gives "EL", including the -1 of a combo box without a selection.
    return TypeIndex == 1 ? QByteArrayLiteral("ES") : QByteArrayLiteral("EL");
}

TOrderField CheckPositivePrices(const TCustBillItem &Order, bool Pending, bool StopChosen, bool LimitChosen)
{
    // Written as !(x > 0) so that NaN is refused along with 0 and negative prices.
    if (Pending && !(Order.OpenPrice > 0))
        return TOrderField::StopLimit;
    if (StopChosen && !(Order.Stop > 0))
        return Pending ? TOrderField::Stop2 : TOrderField::Stop;
    if (LimitChosen && !(Order.Limit > 0))
        return Pending ? TOrderField::Limit2 : TOrderField::Limit;
    return TOrderField::None;
}
