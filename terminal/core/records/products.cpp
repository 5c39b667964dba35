/*
 * Keeps the prices and conversion rates of the tradable symbols current and does the price and lot
 * arithmetic on them. A tick enters through ApplyTick, which takes the lock, or ApplyHeldTick,
 * whose caller already holds it; both find the symbol's first product and pass its position to
 * ApplyTickAt. That rounds bid and ask first and then derives Rate and MRate from them, for type 3
 * from the products of two reference symbols. Lookups share one symbol index, and positions kept
 * between ticks are checked against its rebuild count before they are used again.
 */
#include "terminal/core/records/products.h"

#include "public/log.h"
#include "public/numeric.h"
#include "public/symbolkey.h"
#include "terminal/core/records/recordkeys.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

VLM_DEFINE_FIELDS(TProductItem, TCollectionDBItem, VLM_FIELD(Ask), VLM_FIELD(bCanClose), VLM_FIELD(bCanOpen),
                  VLM_FIELD(Bid), VLM_FIELD(CanTrade), VLM_FIELD(Comm), VLM_FIELD(COMMCLOSE), VLM_FIELD(Currency),
                  VLM_FIELD(CurrImgIdx), VLM_FIELD(CurrRefSymbol), VLM_FIELD(DAmount), VLM_FIELD(DesCurency),
                  VLM_FIELD(DesImgIdx), VLM_FIELD(Digit), VLM_FIELD(DSymbol), VLM_FIELD(dUnit), VLM_FIELD(FCOMMCAL),
                  VLM_FIELD(FMarginInit), VLM_FIELD(FMrgCal), VLM_FIELD(FMrgRate), VLM_FIELD(FPipValue),
                  VLM_FIELD(FProfitCal), VLM_FIELD(HangPips), VLM_FIELD(itype), VLM_FIELD(LimitPips), VLM_FIELD(MRate),
                  VLM_FIELD(Pips), VLM_FIELD(PrmBuy), VLM_FIELD(PRMCAL), VLM_FIELD(PrmSell), VLM_FIELD(Rate),
                  VLM_FIELD(RefSymbol), VLM_FIELD(reserved_1), VLM_FIELD(reserved_2), VLM_FIELD(reserved_3),
                  VLM_FIELD(reserved_4), VLM_FIELD(reserved_5), VLM_FIELD(reserved_6), VLM_FIELD(Seq), VLM_FIELD(sName),
                  VLM_FIELD(State), VLM_FIELD(StopPips), VLM_FIELD(Symbol))

namespace {

// (Ask + Bid) / 2 rounded to n decimals: the mid price of the rate rules.
double MidPrice(double ask, double bid, int n)
{
    return RoundTo((ask + bid) / 2, n);
}

} // namespace

// With a point size of 0 the distances in the bound functions vanish, so the bound becomes the
// rounded market price itself.
double TProductItem::PointSize() const
{
    return std::isfinite(dUnit) && dUnit > 0 ? dUnit : 0.0;
}

// ---- TProducts

TProducts::TProducts()
{
    ReceiveAllTicks = true;
}

bool TProducts::Find(const QByteArray &Symbol, TProductItem *&Item) const
{
    Item = FindItem(Symbol);
    return Item != nullptr;
}

TProductItem *TProducts::FindItem(const QByteArray &Symbol) const
{
    QMutexLocker locker(&Mutex());
    return Items(FirstOf(Symbol));
}

TProductItem *TProducts::ItemOfTick(const TTickRec &Tick) const
{
    QMutexLocker locker(&Mutex());
    return Items(m_symbols.FirstOfTick(*this, Tick));
}

int TProducts::IndexOfSymbol(QByteArrayView Symbol) const
{
    QMutexLocker locker(&Mutex());
    return FirstOf(Symbol);
}

int TProducts::FirstOf(QByteArrayView Symbol) const
{
    return m_symbols.FirstOf(*this, Symbol);
}

int TProducts::ReferenceFirst(const QByteArray &Symbol, TKeptReference &Kept) const
{
    if (Kept.Rebuilds == m_symbols.Rebuilds() && Kept.Symbol.Marks(Symbol) && m_symbols.Carries(*this, Kept.First))
        return Kept.First;
    const int first = FirstOf(Symbol);
    Kept = {m_symbols.Rebuilds(), TKeyTextMark::Of(Symbol), first};
    return first;
}

void TProducts::GetProductName(const QByteArray &Symbol, QByteArray &Name) const
{
    Name = Symbol;
    // Held until the name is copied, so that the product found cannot change in between. FindItem
    // locks the same mutex again, which therefore has to be recursive.
    QMutexLocker locker(&Mutex());
    if (const TProductItem *p = FindItem(Symbol))
        Name = p->sName;
}

double TProducts::GetLots(const QByteArray &Symbol, qint64 Amount) const
{
    QMutexLocker locker(&Mutex());
    const TProductItem *p = FindItem(Symbol);
    return p ? AmountToLots(*p, Amount) : 0.0;
}

void TProducts::LogBadReference(const char *function, const QByteArray &symbol, int itype)
{
    // Upper case makes spellings of one symbol share an entry. The function name is part of the
    // key, so a symbol that is unusable for both conversions is logged once for each.
    const QByteArray key = QByteArray(function) + ' ' + symbol.toUpper() + ' ' + QByteArray::number(itype);
    if (m_loggedReferences.contains(key))
        return;
    m_loggedReferences.insert(key);
    LogFmt("Error, %s symbol:%s itype:%d", function, symbol, itype);
}

double TProducts::GetSymbolUSDPrice(const QByteArray &Symbol)
{
    return SymbolUSDPriceFrom(FirstOf(Symbol), Symbol);
}

double TProducts::GetCrossSymbolMUSDPrice(const QByteArray &Symbol)
{
    return CrossSymbolMUSDPriceFrom(FirstOf(Symbol), Symbol);
}

double TProducts::SymbolUSDPriceFrom(int First, const QByteArray &Symbol)
{
    // Every product of the symbol is looked at in list order; one of an unusable type ends
    // the scan with 0.
    double result = 0.0;
    for (int i = First; i >= 0; i = m_symbols.Next(*this, i)) {
        const TProductItem *p = Items(i);
        if (p->itype == 1) {
            result = p->Bid;
        } else if (p->itype == 2) {
            // An ask of 125 gives 0.008.
            result = 1.0 / (p->Ask != 0 ? p->Ask : 1.0);
        } else {
            LogBadReference("GetSymbolUSDPrice", Symbol, p->itype);
            return 0.0;
        }
    }
    // When several products carry the symbol, the last one walked sets the price; a First of -1
    // skips the loop and leaves 0.
    return result;
}

double TProducts::CrossSymbolMUSDPriceFrom(int First, const QByteArray &Symbol)
{
    double result = 0.0;
    for (int i = First; i >= 0; i = m_symbols.Next(*this, i)) {
        const TProductItem *p = Items(i);
        if (p->itype != 1) {
            LogBadReference("GetCrossSymbolMUSDPrice", Symbol, p->itype);
            return 0.0;
        }
        // Bid 1.2344 and ask 1.2348 give 1.2346. The 4 decimals are fixed here; ApplyTickAt rounds
        // again to the decimals of the product it updates.
        result = MidPrice(p->Ask, p->Bid, 4);
    }
    return result;
}

void TProducts::ApplyTick(const TTickRec &Tick, bool &)
{
    // The lock covers the reference products read for type 3 as well as the tick's own product.
    QMutexLocker locker(&Mutex());
    if (Tick.PricesFinite())
        ApplyTickAt(m_symbols.FirstOfTick(*this, Tick), Tick);
}

void TProducts::ApplyHeldTick(const TTickRec &Tick, int StorePosition, bool &)
{
    if (Tick.PricesFinite())
        ApplyTickAt(FirstOfStored(Tick, StorePosition), Tick);
}

int TProducts::FirstOfStored(const TTickRec &Tick, int StorePosition)
{
    // Without a store position there is no slot to keep the result in, so the index is asked each
    // time.
    if (StorePosition < 0)
        return m_symbols.FirstOfTick(*this, Tick);
    const quint64 key = TickSymbolKey(Tick.Symbol);
    const size_t at = size_t(StorePosition);
    if (at < m_firstByStorePosition.size()) {
        const TKeptFirst &kept = m_firstByStorePosition[at];
        if (kept.Key == key && kept.Generation == Generation() && kept.Rebuilds == m_symbols.Rebuilds()
            && m_symbols.Carries(*this, kept.First))
            return kept.First;
    } else {
        // New slots start with all-ones counters, which mark them as not yet filled; the lookup
        // below then fills the one at this position.
        m_firstByStorePosition.resize(at + 1);
    }
    const int first = m_symbols.FirstOfKey(*this, key);
    m_firstByStorePosition[at] = {key, Generation(), m_symbols.Rebuilds(), first};
    return first;
}

// The rates are worked out from the bid and ask just stored, so the rounding has to come first. A
// type outside 1 to 4 gets new prices but keeps its old rates.
void TProducts::ApplyTickAt(int Position, const TTickRec &Tick)
{
    TProductItem *p = Items(Position);
    if (!p)
        return;
    const int digits = p->PriceDigits();
    p->Bid = RoundTo(Tick.Bid, digits);
    p->Ask = RoundTo(Tick.Ask, digits);

    // One switch on the quotation type for both rates: the type changes from tick to tick.
    switch (p->itype) {
    case 1:
    case 4:
        p->Rate = 1.0;
        p->MRate = MidPrice(p->Ask, p->Bid, digits);
        break;
    // An ask of 7.8 gives a Rate of 0.1282.
    case 2:
        // No division by zero: an ask of 0 divides by 1, as the conversion price does.
        p->Rate = RoundTo(1.0 / (p->Ask != 0 ? p->Ask : 1.0), 4);
        p->MRate = 1.0;
        break;
    case 3:
        // Sized before Position is used as an index below. Slots go by position, not by product,
        // so after a list change one may hold another product's reference; ReferenceFirst notices
        // this by comparing the kept symbol text.
        if (m_references.size() != size_t(Count()))
            m_references.resize(size_t(Count()));
        // Uses the reference products' prices as they stand now; a later tick of a reference
        // symbol updates only that symbol's own product.
        p->Rate = RoundTo(
            SymbolUSDPriceFrom(ReferenceFirst(p->RefSymbol, m_references[size_t(Position)].Ref), p->RefSymbol), 4);
        p->MRate =
            RoundTo(CrossSymbolMUSDPriceFrom(ReferenceFirst(p->CurrRefSymbol, m_references[size_t(Position)].CurrRef),
                                             p->CurrRefSymbol),
                    digits);
        break;
    default: break;
    }
}

// ---- product arithmetic

double AmountToLots(const TProductItem &Product, qint64 Amount)
{
    if (Product.DAmount == 0)
        return 0.0;
    // Divides as double so that part lots survive: 15000 units at 10000 per lot are 1.5 lots.
    return double(Amount) / Product.DAmount;
}

double GetQuote(const TProductItem &Product, bool UseBid)
{
    return UseBid ? Product.Bid : Product.Ask;
}

double GetEntryPriceBound(const TProductItem &Product, bool IsSell, bool IsStop, bool &MustBeAbove)
{
    const double d = Product.HangPips * Product.PointSize();
    double bound = 0;
    // A sell is measured from the bid and a buy from the ask. With bid 1.2345 and 30 points of
    // 0.0001, a sell limit must be at least 1.2375 and a sell stop at most 1.2315.
    if (IsSell) {
        MustBeAbove = !IsStop;
        bound = IsStop ? Product.Bid - d : Product.Bid + d;
    } else {
        MustBeAbove = IsStop;
        bound = IsStop ? Product.Ask + d : Product.Ask - d;
    }
    // Unrounded, ask 0.8866 plus 30 points of 0.0001 is 0.8896000000000001, and the price
    // 0.8896 that the user typed would be refused.
    return RoundTo(bound, Product.PriceDigits());
}

double GetStopLimitBound(const TProductItem &Product, bool IsSell, bool IsStop, bool &MustBeAbove)
{
    const double s = Product.StopPips * Product.PointSize();
    const double l = Product.LimitPips * Product.PointSize();
    double bound = 0;
    // The sides are the reverse of the entry bound, because a sell position closes at the ask and
    // a buy position at the bid. For a buy with bid 1.2000 and 20 stop points of 0.0001, the stop
    // may be at most 1.1980.
    if (IsSell) {
        MustBeAbove = IsStop;
        bound = IsStop ? Product.Ask + s : Product.Ask - l;
    } else {
        MustBeAbove = !IsStop;
        bound = IsStop ? Product.Bid - s : Product.Bid + l;
    }
    return RoundTo(bound, Product.PriceDigits());
}

bool PriceSatisfiesBound(double Price, double Bound, bool MustBeAbove)
{
    return MustBeAbove ? Price >= Bound : Price <= Bound;
}
