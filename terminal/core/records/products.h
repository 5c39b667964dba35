#pragma once

#include "public/collectionex.h"
#include "public/symbolindex.h"

#include <QByteArray>
#include <QSet>

#include <vector>

// One tradable symbol as the server describes it, with its current prices and the two
// conversion rates derived from them. "Points" are multiples of dUnit.
class TProductItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    // What every tick reads and writes comes first, within two cache lines; the rest follows in
    // the order of the field list.
    QByteArray Symbol;        // the key of the list
    double Bid = 0;           // current bid, rounded to Digit decimals
    double Ask = 0;           // current ask, rounded to Digit decimals
    double Rate = 0;          // one unit of the quote currency in the account's money
    double MRate = 0;         // one unit of the traded item in the account's money
    qint32 Digit = 0;         // decimals of the price
    qint32 itype = 0;         // quotation type 1-4
    QByteArray RefSymbol;     // symbol whose conversion price gives Rate for quotation type 3
    QByteArray CurrRefSymbol; // symbol whose mid price gives MRate for quotation type 3

    qint32 bCanClose = 0;
    qint32 bCanOpen = 0;
    qint32 CanTrade = 0;
    double Comm = 0;
    double COMMCLOSE = 0;
    QByteArray Currency; // currency of the traded item
    qint32 CurrImgIdx = 0;
    qint32 DAmount = 0;    // contract units per lot
    QByteArray DesCurency; // quote currency (the server spells it so)
    qint32 DesImgIdx = 0;
    QByteArray DSymbol; // the symbol of the price feed and the chart server
    double dUnit = 0;   // point size
    qint32 FCOMMCAL = 0;
    double FMarginInit = 0;
    qint32 FMrgCal = 0;
    double FMrgRate = 0;
    double FPipValue = 0;
    qint32 FProfitCal = 0;
    qint32 HangPips = 0;  // least distance of a pending order's entry from the market
    qint32 LimitPips = 0; // least distance of a limit price
    qint32 Pips = 0;      // spread in points
    double PrmBuy = 0;
    qint32 PRMCAL = 0;
    double PrmSell = 0;
    qint32 reserved_1 = 0;
    qint32 reserved_2 = 0;
    QByteArray reserved_3;
    QByteArray reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    qint32 Seq = 0;
    QByteArray sName;    // display name
    qint32 State = 0;    // 1: active
    qint32 StopPips = 0; // least distance of a stop price

    // Digit and dUnit come from the server: the arithmetic uses Digit clamped to 0..10 and
    // takes a dUnit that is 0, negative or not finite as no point size (0).
    int PriceDigits() const { return Digit < 0 ? 0 : (Digit > 10 ? 10 : Digit); }
    double PointSize() const;
};

// The product list: the catalogue of tradable symbols. Every tick passes through it first and
// updates the symbol's prices and rates before the position lists see the tick.
class TProducts final : public TCollectionOf<TProductItem>
{
public:
    TProducts();

    // The first product of that symbol (without regard to case), under the lock.
    bool Find(const QByteArray &Symbol, TProductItem *&Item) const;
    TProductItem *FindItem(const QByteArray &Symbol) const;
    // The first product of the tick's symbol, under the lock; null when there is none.
    TProductItem *ItemOfTick(const TTickRec &Tick) const;
    // The position of the first product of that symbol, -1 when there is none. Positions hold
    // until the list changes (Generation()); a caller that keeps one looks again after that.
    int IndexOfSymbol(QByteArrayView Symbol) const;
    // Name := Symbol, then the product's display name when the symbol is known.
    void GetProductName(const QByteArray &Symbol, QByteArray &Name) const;
    // Amount in lots; 0 for an unknown symbol.
    double GetLots(const QByteArray &Symbol, qint64 Amount) const;

    // Conversion price of a symbol: its bid (type 1) or 1 / ask (type 2, 1 when the ask is 0);
    // 0 for any other type (logged) or an unknown symbol.
    double GetSymbolUSDPrice(const QByteArray &Symbol);
    // Mid price of a type-1 symbol rounded to 4 decimals; 0 otherwise (logged).
    double GetCrossSymbolMUSDPrice(const QByteArray &Symbol);

    // New bid and ask of the tick's symbol rounded to its decimals, then Rate and MRate by
    // the quotation type. Changed is not touched.
    void ApplyTick(const TTickRec &Tick, bool &Changed) override;
    // The same, for a caller that holds the lock; the product found is kept by the store
    // position of the tick's symbol.
    void ApplyHeldTick(const TTickRec &Tick, int StorePosition, bool &Changed) override;

private:
    // The first position of the symbol (-1: none), through the list's symbol index.
    int FirstOf(QByteArrayView Symbol) const;
    // Under the lock: the tick applied to the product at Position (none when it is -1).
    void ApplyTickAt(int Position, const TTickRec &Tick);
    // The conversion prices from the first product of Symbol at First, walking every product of
    // the symbol in list order.
    double SymbolUSDPriceFrom(int First, const QByteArray &Symbol);
    double CrossSymbolMUSDPriceFrom(int First, const QByteArray &Symbol);

    // A reference symbol of an unusable type is logged once per symbol and type, not on
    // every tick of the symbols that refer to it.
    void LogBadReference(const char *function, const QByteArray &symbol, int itype);

    // A reference symbol's first position, kept with the text it was found for: it serves while
    // the index has not been rebuilt since and the product there still carries the symbol.
    struct TKeptReference
    {
        quint64 Rebuilds = ~quint64(0);
        TKeyTextMark Symbol;
        int First = -1;
    };
    struct TKeptReferences
    {
        TKeptReference Ref, CurrRef; // RefSymbol and CurrRefSymbol
    };
    // The first position of a reference symbol: the kept one while it serves, else looked up
    // and kept.
    int ReferenceFirst(const QByteArray &Symbol, TKeptReference &Kept) const;
    mutable std::vector<TKeptReferences> m_references; // by product position

    // The first product of a tick's symbol, kept by the symbol's position in the store with the
    // tick's symbol key: it serves a tick of the same key while the list has not changed, its
    // index has not been rebuilt (a rename in place was found) and the product there still
    // carries the symbol.
    struct TKeptFirst
    {
        quint64 Key = 0;
        quint64 Generation = ~quint64(0);
        quint64 Rebuilds = ~quint64(0);
        int First = -1;
    };
    int FirstOfStored(const TTickRec &Tick, int StorePosition);
    std::vector<TKeptFirst> m_firstByStorePosition;

    QSet<QByteArray> m_loggedReferences;
    mutable TListSymbolIndex<TProducts> m_symbols;
};

// Amount / DAmount; 0 when DAmount is 0.
double AmountToLots(const TProductItem &Product, qint64 Amount);
// Bid when UseBid, else Ask. A position closes at GetQuote(p, side is buy); an order opens at
// GetQuote(p, side is sell).
double GetQuote(const TProductItem &Product, bool UseBid);

// The bound that a pending order's entry price must respect (distance HangPips points from
// the market), rounded to the product's decimals so that a price equal to it passes.
double GetEntryPriceBound(const TProductItem &Product, bool IsSell, bool IsStop, bool &MustBeAbove);
// The bound of a stop (IsStop) or limit price of a position or market order of side IsSell
// (distance StopPips or LimitPips points), rounded to the product's decimals.
double GetStopLimitBound(const TProductItem &Product, bool IsSell, bool IsStop, bool &MustBeAbove);
// Price >= Bound when MustBeAbove, else Price <= Bound; equality passes.
bool PriceSatisfiesBound(double Price, double Bound, bool MustBeAbove);
