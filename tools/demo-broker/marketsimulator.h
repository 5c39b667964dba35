#pragma once

#include "public/tickrec.h"
#include "tools/demo-broker/demorandom.h"
#include "tools/demo-broker/pricetape.h"

#include <QByteArray>

#include <vector>

// How one symbol's price moves.
struct SymbolWalk
{
    QByteArray Symbol;     // product symbol; ticks carry it (at most 8 bytes)
    QByteArray FeedSymbol; // the name the chart server knows (the product's DSymbol)
    int Digits = 4;
    double Point = 0.0001; // the product's dUnit
    int SpreadPoints = 2;  // ask = bid + spread
    double StartBid = 1;
    double StepPoints = 1.0;        // standard deviation of one live move, in points
    double AnnualVolatility = 0.10; // of the generated history
};

// The demo market: every symbol's bid follows a random walk in whole points, with a slight pull
// back towards its starting price so that a broker left running for days stays sensible. Each
// step moves a random part of the symbols; each move becomes one tick and is recorded on the
// symbol's tape, from which the chart server builds its bars.
//
// Times are UTC Unix seconds; ticks carry the server clock (UTC + TimeZoneHours), which the
// terminal replaces by its own clock anyway.
class MarketSimulator final
{
public:
    MarketSimulator(quint64 Seed, int TimeZoneHours);

    // Adds a symbol whose walk starts at StartUtc with its product's start price.
    void AddSymbol(const SymbolWalk &Walk, qint64 StartUtc);

    int Count() const { return int(m_symbols.size()); }
    const SymbolWalk &Walk(int Index) const { return m_symbols[size_t(Index)].Walk; }
    const PriceTape &Tape(int Index) const { return m_symbols[size_t(Index)].Tape; }
    // The symbol whose product symbol or feed symbol equals Name (letter case ignored); -1.
    int IndexOf(const QByteArray &Name) const;
    int TimeZoneHours() const { return m_timeZoneHours; }
    qint64 StartUtc() const { return m_startUtc; }

    double Bid(int Index) const { return m_symbols[size_t(Index)].Bid; }

    // Moves a random part of the symbols (each with MoveChance) and returns their ticks.
    std::vector<TTickRec> Step(qint64 NowUtc);
    // Sets a symbol's bid (rounded to its digits, at least one point) and returns its tick.
    TTickRec SetBid(int Index, double Bid, qint64 NowUtc);
    // The symbol's current prices as a tick with direction 0 (for a newly connected feed).
    TTickRec Snapshot(int Index, qint64 NowUtc) const;

    double MoveChance = 0.5;
    // Pull towards the start price per step, as a fraction of the distance.
    double Reversion = 0.0005;

private:
    struct SymbolState
    {
        SymbolWalk Walk;
        double Bid = 0;
        double High = 0;
        double Low = 0;
        qint8 Direction = 0;
        qint64 Day = 0; // server-clock day of High and Low
        PriceTape Tape;
        DemoRandom Random;
    };

    TTickRec Move(SymbolState &S, double NewBid, qint64 NowUtc);
    TTickRec MakeTick(const SymbolState &S, qint64 NowUtc) const;
    qint64 ServerDay(qint64 NowUtc) const;

    std::vector<SymbolState> m_symbols;
    DemoRandom m_random;
    quint64 m_seed;
    int m_timeZoneHours;
    qint64 m_startUtc = 0;
};
