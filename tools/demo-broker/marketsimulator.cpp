/*
 * Keeps the current price, day range and tape of each symbol and turns price changes into ticks.
 * Random steps and directly set bids both go through Move, which rounds the price, updates the
 * day's range, records the tape and builds the tick, so these stay in agreement. Snapshot only
 * reads the state and records nothing.
 */
#include "tools/demo-broker/marketsimulator.h"

#include "public/numeric.h"

#include <algorithm>
#include <cmath>

MarketSimulator::MarketSimulator(quint64 Seed, int TimeZoneHours)
    : m_random(DemoRandom::Mix(Seed, 1))
    , m_seed(Seed)
    , m_timeZoneHours(TimeZoneHours)
{
}

void MarketSimulator::AddSymbol(const SymbolWalk &Walk, qint64 StartUtc)
{
    SymbolState s;
    s.Walk = Walk;
    // Written as a negation so that NaN is caught along with zero and negative values; 4 digits
    // then give a point of 0.0001.
    if (!(s.Walk.Point > 0))
        s.Walk.Point = std::pow(10.0, -s.Walk.Digits);
    s.Bid = std::max(s.Walk.Point, RoundTo(Walk.StartBid, Walk.Digits));
    s.High = s.Low = s.Bid;
    s.Day = ServerDay(StartUtc);
    // Seeded from the market seed and the symbol's name, so a symbol's own number stream does not
    // depend on the order of adding.
    s.Random =
        DemoRandom(DemoRandom::Mix(m_seed, DemoRandom::HashText(Walk.Symbol.constData(), Walk.Symbol.size()), 2));
    s.Tape.Record(StartUtc, s.Bid);
    // The first symbol sets the start for the whole market, and the history book ends each
    // generated past by it, so all symbols should be added with the same StartUtc.
    if (m_symbols.empty())
        m_startUtc = StartUtc;
    m_symbols.push_back(std::move(s));
}

int MarketSimulator::IndexOf(const QByteArray &Name) const
{
    for (size_t i = 0; i < m_symbols.size(); ++i) {
        const SymbolWalk &walk = m_symbols[i].Walk;
        if (Name.compare(walk.Symbol, Qt::CaseInsensitive) == 0
            || Name.compare(walk.FeedSymbol, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

std::vector<TTickRec> MarketSimulator::Step(qint64 NowUtc)
{
    std::vector<TTickRec> ticks;
    for (SymbolState &s : m_symbols) {
        if (m_random.NextDouble() >= MoveChance)
            continue;
        // The pull is in points: a bid of 1.1200 with a start of 1.1000 and a point of 0.0001 is
        // 200 points high, giving -0.0005 * 200 = -0.1.
        const double pull = -Reversion * (s.Bid - s.Walk.StartBid) / s.Walk.Point;
        const double points = std::round(s.Random.NextNormal() * s.Walk.StepPoints + pull);
        if (points == 0)
            continue;
        ticks.push_back(Move(s, s.Bid + points * s.Walk.Point, NowUtc));
    }
    return ticks;
}

// Index is not checked, so a -1 from IndexOf must be caught by the caller. Setting an unchanged
// price still records and returns a tick, with direction 0.
TTickRec MarketSimulator::SetBid(int Index, double Bid, qint64 NowUtc)
{
    return Move(m_symbols[size_t(Index)], Bid, NowUtc);
}

TTickRec MarketSimulator::Snapshot(int Index, qint64 NowUtc) const
{
    TTickRec t = MakeTick(m_symbols[size_t(Index)], NowUtc);
    t.Direction = 0;
    return t;
}

TTickRec MarketSimulator::Move(SymbolState &S, double NewBid, qint64 NowUtc)
{
    NewBid = std::max(S.Walk.Point, RoundTo(NewBid, S.Walk.Digits));
    S.Direction = NewBid > S.Bid ? 1 : (NewBid < S.Bid ? -1 : 0);
    S.Bid = NewBid;
    const qint64 day = ServerDay(NowUtc);
    // On a new server day the range restarts at the new price.
    if (day != S.Day) {
        S.Day = day;
        S.High = S.Low = NewBid;
    } else {
        S.High = std::max(S.High, NewBid);
        S.Low = std::min(S.Low, NewBid);
    }
    S.Tape.Record(NowUtc, NewBid);
    return MakeTick(S, NowUtc);
}

TTickRec MarketSimulator::MakeTick(const SymbolState &S, qint64 NowUtc) const
{
    TTickRec t;
    t.SetSymbol(S.Walk.Symbol);
    t.Bid = S.Bid;
    t.Ask = RoundTo(S.Bid + S.Walk.SpreadPoints * S.Walk.Point, S.Walk.Digits);
    t.High = S.High;
    t.Low = S.Low;
    t.Time = qint32(NowUtc + qint64(m_timeZoneHours) * 3600);
    t.Direction = S.Direction;
    return t;
}

qint64 MarketSimulator::ServerDay(qint64 NowUtc) const
{
    const qint64 t = NowUtc + qint64(m_timeZoneHours) * 3600;
    return t >= 0 ? t / 86400 : (t - 86399) / 86400;
}
