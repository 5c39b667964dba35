// libs: vlm_core
// The whole tick path of an account: price messages into the tick store, which hands every tick
// to the real product list, the open positions, the pending orders, the summaries and a window
// observer that rebuilds the customer's figures, in the order the data module registers them.
// 200 symbols, 500 open positions on 20 of them, 50 pending orders.
//
// Beside it, in the same run, a plain C++ program does the same work on plain structs (ticks
// kept per symbol, prices and rates, positions, pending orders, summaries, customer) with the
// same results; the setup checks that both give the same figures. Counters: ns per tick of
// each, and their ratio.
#include "bench/benchmain.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Symbols = 200;
constexpr int PositionSymbols = 20;
constexpr int PositionCount = 500;
constexpr int PendingCount = 50;
// Compare checks the plain ring's count against the store's, so this must equal the number of
// ticks the store keeps per symbol. The 20-symbol run goes past it in the setup already: 1 + 800 /
// 20 = 41 ticks a symbol.
constexpr int MaxTicks = 30;

// ---- the book both sides are built from

struct ProductSpec
{
    QByteArray Symbol;
    int Type; // quotation type 1, 2 or 3
    int Digits;
    double Unit;
    double Base; // price level
    int Ref;     // type 3: the product giving both rates
};

struct PositionSpec
{
    int Product;
    int Side;
    qint32 Amount, CloseAmount, Qty, CloseQty;
    double Open, Prms, Comm, Used;
    QByteArray CustId;
};

struct BookSpec
{
    std::vector<ProductSpec> Products;
    std::vector<PositionSpec> Positions;
    std::vector<PositionSpec> Pending;
    double Balance = 1000000;
    double MC = 125.5;

    BookSpec()
    {
        for (int s = 0; s < Symbols; ++s) {
            ProductSpec p;
            p.Symbol = "SYM" + QByteArray::number(s).rightJustified(3, '0');
            // Of ten neighbouring symbols one is type 3, two are type 2 (those ending in 2 and 7)
            // and seven are type 1.
            p.Type = s % 10 == 9 ? 3 : (s % 5 == 2 ? 2 : 1);
            p.Digits = p.Type == 2 ? 2 : 4;
            p.Unit = p.Type == 2 ? 0.01 : 0.0001;
            p.Base = p.Type == 2 ? 100 + s * 0.1 : 1.1 + s * 0.001;
            // Symbol 9 refers to 0, 19 to 10 and so on. The reference is always a type 1 product
            // standing earlier in the list, so a pass in symbol order prices it first.
            p.Ref = p.Type == 3 ? s - 9 : -1;
            Products.push_back(p);
        }
        for (int i = 0; i < PositionCount; ++i) {
            // Each of the 20 symbols gets 500 / 20 = 25 positions. The side changes every 20
            // positions, which gives 13 of side 0 and 12 of side 1 per symbol, hence two summary
            // rows for each.
            const int s = i % PositionSymbols;
            const bool part = i % 4 == 0;
            // Mostly the customer's own positions (one id in another letter case), a few of
            // another account.
            const QByteArray cust = i % 50 == 49 ? "C002" : (i % 2 ? "c001" : "C001");
            Positions.push_back({s, (i / PositionSymbols) % 2, 100000, part ? 20000 : 0, 10, part ? 2 : 0,
                                 Products[size_t(s)].Base + ((i % 50) - 25) * Products[size_t(s)].Unit, -0.37 * (i % 3),
                                 -7.25, 1000.0 + i % 7, cust});
        }
        for (int i = 0; i < PendingCount; ++i) {
            const int s = i % PositionSymbols;
            Pending.push_back({s, i % 2, 100000, 0, 10, 0, Products[size_t(s)].Base - 0.5, 0, 0, 500, "C001"});
        }
    }

    // The payload of a price message of one tick: the symbols taken in turn over the first
    // `spread` symbols, prices moving by a few points and not on the point grid.
    std::vector<QByteArray> Messages(int spread, int count) const
    {
        std::vector<QByteArray> out;
        for (int m = 0; m < count; ++m) {
            const ProductSpec &p = Products[size_t(m % spread)];
            TTickRec t;
            t.SetSymbol(p.Symbol);
            // The offset runs from -6 to +6 units. For m = 0 and base 1.1 the bid is 1.1 - 0.0006
            // + 0.000037 = 1.099437, so both sides have to round it, to 1.0994. Neither 20 nor 200
            // is a multiple of 13, so within a batch a symbol's next tick always has another
            // price.
            t.Bid = p.Base + ((m * 7) % 13 - 6) * p.Unit + p.Unit * 0.37;
            t.Ask = t.Bid + 2 * p.Unit;
            t.High = t.Bid + 50 * p.Unit;
            t.Low = t.Bid - 50 * p.Unit;
            t.Direction = 1;
            out.push_back(t.ToBytes());
        }
        return out;
    }
};

// ---- the project's path

struct Terminal
{
    TTickContainer Store;
    TProducts Products;
    TCustBills Bills{0};
    TCustBills PendBills{1};
    TCustBillSumms Summs;
    TCustomerItem Customer;
    TTickUpdateObserver Window;
    qint64 WindowTicks = 0;

    explicit Terminal(const BookSpec &spec)
    {
        for (const ProductSpec &s : spec.Products) {
            TProductItem *p = Products.Add();
            p->Symbol = s.Symbol;
            p->DSymbol = s.Symbol;
            p->itype = s.Type;
            p->Digit = s.Digits;
            p->dUnit = s.Unit;
            p->DAmount = 100000;
            p->Pips = 2;
            if (s.Ref >= 0) {
                p->RefSymbol = spec.Products[size_t(s.Ref)].Symbol;
                p->CurrRefSymbol = p->RefSymbol;
            }
            // Symbols enter the store in product order, because Compare reads the store's entry i
            // beside product i.
            Store.AddSymbol(p->Symbol, p->DSymbol, p->dUnit, p->Pips);
        }
        auto fill = [&](TCustBills &list, const std::vector<PositionSpec> &specs, qint32 state) {
            for (size_t i = 0; i < specs.size(); ++i) {
                const PositionSpec &s = specs[i];
                TCustBillItem *b = list.Add();
                // The prefix keeps the ids of the two lists apart, as both number their entries
                // from 0.
                b->BillId = (state == 1 ? "B" : "P") + QByteArray::number(qulonglong(i));
                b->CustId = s.CustId;
                b->Symbol = spec.Products[size_t(s.Product)].Symbol;
                b->itype = s.Side;
                b->Amount = s.Amount;
                b->CloseAmount = s.CloseAmount;
                b->Qty = s.Qty;
                b->CloseQty = s.CloseQty;
                b->OpenPrice = s.Open;
                b->dUnit = spec.Products[size_t(s.Product)].Unit;
                b->Prms = s.Prms;
                b->Comm = s.Comm;
                b->usedMrg = s.Used;
                b->State = state;
            }
        };
        fill(Bills, spec.Positions, 1);
        fill(PendBills, spec.Pending, 2);
        // The lists are wired by the addresses of members, and the window's handler captures this,
        // so a Terminal must stay where it was constructed and not be copied or moved.
        Bills.Products = &Products;
        PendBills.Products = &Products;
        Summs.Bills = &Bills;
        Summs.Products = &Products;
        // The summaries are built once the positions are in place. Their rows must come out in the
        // order in which the plain program makes its own, since Compare pairs them by index.
        Summs.Refresh();
        // Half of the positions carry the id as "c001". The plain side counts those as this
        // customer's too, so the figures agree only if letter case is ignored here as well.
        Customer.CustId = "C001";
        Customer.Balance = spec.Balance;
        Customer.MC = spec.MC;
        // The plain Recalc always adds the pending orders' Used, 50 * 500 = 25000 in all, so this
        // setting has to stay on for the two to agree.
        Customer.PendBillUseMrg = true;
        Customer.Bills = &Bills;
        Customer.PendBills = &PendBills;

        // The main window's tick handler.
        Window.OnTick = [this](TTickUpdateObserver *, const TTickRec &Tick) {
            ++WindowTicks;
            // The plain side recalculates when the symbol has open positions. That is the same set
            // of ticks, because the pending orders lie on the same 20 symbols.
            if (Bills.Changed || PendBills.Changed)
                Customer.RecalcOnTick(Tick, false);
        };
        // Each observer stands behind those whose results it reads: rates, then positions and
        // orders, then their sums, then the customer. Moved forward, one would work with the
        // figures of the tick before.
        Store.AddObserver(&Products);
        Store.AddObserver(&Bills);
        Store.AddObserver(&PendBills);
        Store.AddObserver(&Summs);
        Store.AddObserver(&Window);
        Store.SetActive(true); // no host: the store is active, the feed stays down
    }

    void Receive(const QByteArray &message)
    {
        Store.OnIPClientRecvDataX(nullptr, QString(), 0, TTickContainer::PriceCommand, message.constData(),
                                  int(message.size()));
    }
};

// ---- the plain program

namespace plain {

// The powers used here stay exact: 10^22 is the last power of ten that even a double holds without
// error. For n of 0 or less the result is 1.
long double Pow10(int n)
{
    long double p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Half to even to n decimals (0 <= n <= 22), the terminal's rule.
double Round(double x, int n)
{
    // Round(1.099437, 4) scales to 10994.37, takes 10994 and returns 10994 / 10000 = 1.0994. rintl
    // follows the current rounding mode, which is half to even unless someone changes it.
    const long double s = Pow10(n);
    const long double r = std::rintl(x * s);
    // A small negative value rounds to -0; this turns it into a plain zero.
    if (r == 0)
        return 0.0;
    // Below 2^53 both r and s are exact doubles, so one double division gives the double nearest
    // to the decimal result. Larger values are divided in long double and narrowed afterwards.
    if (std::fabs(r) < 9007199254740992.0L)
        return double(r) / double(s);
    return double(r / s);
}

// Packs a symbol into one integer, first character in the lowest byte, with a to z raised to
// capitals, so "sym001" and "SYM001" share a key. It stops at a zero byte or after eight
// characters, as a full field has no terminator. The cast to quint8 keeps a negative char from
// spreading its sign over the higher bytes.
quint64 Key(const char *symbol8)
{
    quint64 key = 0;
    for (int i = 0; i < 8 && symbol8[i] != 0; ++i) {
        const char c = symbol8[i];
        key |= quint64(quint8(c >= 'a' && c <= 'z' ? c - 32 : c)) << (8 * i);
    }
    return key;
}

struct Tick
{
    char Symbol[8];
    double Bid, Ask, High, Low;
    qint32 Time;
    qint8 Direction;
};

struct Product
{
    int Type, Digits, Ref;
    double Unit, Bid = 0, Ask = 0, Rate = 0, MRate = 0;
    Tick Ring[MaxTicks];
    // Head is the slot of the oldest tick and Count the number of slots filled, at most MaxTicks.
    int Head = 0, Count = 0;
    // Indices into the Program's vectors rather than pointers, so they stay valid while those
    // vectors grow during setup.
    std::vector<int> Positions, Pending, Rows;
};

struct Position
{
    // Program fills this struct with braced lists in field order, so a field added or moved here
    // has to be added or moved in both lists there.
    int Product, Side;
    qint32 Amount, CloseAmount, Qty, CloseQty, Pips = 0;
    double Open, Unit, Prms, Comm, Used, Close = 0, PointValue = 0, MTMpl = 0;
    bool Mine;
};

struct Row
{
    int Product, Side;
    qint32 Qty = 0, Amount = 0;
    double OpenPriceSum = 0, MTMpl = 0, ClosePrice = 0;
};

struct Account
{
    double Balance, MC, Equity = 0, MTMpl = 0, Comm = 0, Prms = 0, Netpl = 0, Used = 0, UsedScale = 0, Usable = 0,
                        UsableScale = 0;
    qint32 Qty = 0, Amount = 0, Trades = 0;
};

qint32 Clamp32(qint64 v)
{
    // Sums are gathered in 64 bits and saturate here instead of wrapping: 3000000000 becomes
    // 2147483647.
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

struct Program
{
    std::vector<Product> Products;
    std::unordered_map<quint64, int> Index;
    std::vector<Position> Positions;
    std::vector<Position> Pending;
    std::vector<Row> Rows;
    Account Customer{};

    explicit Program(const BookSpec &spec)
    {
        for (const ProductSpec &s : spec.Products) {
            Product p{};
            p.Type = s.Type;
            p.Digits = s.Digits;
            p.Ref = s.Ref;
            p.Unit = s.Unit;
            // Padding to eight bytes lets Key read the whole field of a short symbol. The index is
            // the size before the push_back below, so the two lines must keep their order.
            Index.emplace(Key(s.Symbol.leftJustified(8, '\0', true).constData()), int(Products.size()));
            Products.push_back(std::move(p));
        }
        // Ownership is settled once at setup, without regard to letter case, so that Recalc only
        // tests a flag per position.
        auto mine = [](const QByteArray &id) { return id.toUpper() == "C001"; };
        for (const PositionSpec &s : spec.Positions) {
            Products[size_t(s.Product)].Positions.push_back(int(Positions.size()));
            Positions.push_back({s.Product, s.Side, s.Amount, s.CloseAmount, s.Qty, s.CloseQty, 0, s.Open,
                                 spec.Products[size_t(s.Product)].Unit, s.Prms, s.Comm, s.Used, 0, 0, 0,
                                 mine(s.CustId)});
        }
        for (const PositionSpec &s : spec.Pending) {
            Products[size_t(s.Product)].Pending.push_back(int(Pending.size()));
            Pending.push_back(
                {s.Product, s.Side, s.Amount, 0, s.Qty, 0, 0, s.Open, 0, 0, 0, s.Used, 0, 0, 0, mine(s.CustId)});
        }
        // Rows in the order of the first position of each symbol and side.
        for (const Position &b : Positions) {
            Product &p = Products[size_t(b.Product)];
            // A product has at most one row per side, so the search is short. Positions 0 to 19
            // make the side 0 rows of the 20 symbols and positions 20 to 39 the side 1 rows, 40
            // rows in all.
            if (std::none_of(p.Rows.begin(), p.Rows.end(), [&](int r) { return Rows[size_t(r)].Side == b.Side; })) {
                p.Rows.push_back(int(Rows.size()));
                Rows.push_back({b.Product, b.Side});
            }
        }
        for (Row &r : Rows)
            Sum(r);
        Customer.Balance = spec.Balance;
        Customer.MC = spec.MC;
    }

    void Receive(const QByteArray &message)
    {
        // A record takes 8 bytes of symbol, four doubles, a 4-byte time and a direction byte: 8 +
        // 32 + 4 + 1 = 45. A message that is empty or not a whole number of records is dropped
        // entirely.
        if (message.size() == 0 || message.size() % 45 != 0)
            return;
        const qint32 now = qint32(std::time(nullptr));
        for (qsizetype off = 0; off < message.size(); off += 45) {
            Tick t;
            const char *d = message.constData() + off;
            // Fields are copied out with memcpy because records of 45 bytes leave the numbers at
            // unaligned addresses.
            std::memcpy(t.Symbol, d, 8);
            std::memcpy(&t.Bid, d + 8, 8);
            std::memcpy(&t.Ask, d + 16, 8);
            std::memcpy(&t.High, d + 24, 8);
            std::memcpy(&t.Low, d + 32, 8);
            std::memcpy(&t.Time, d + 40, 4);
            t.Direction = qint8(d[44]);
            // A zero bid or a price that is not finite drops this record only; the rest of the
            // message is still read.
            if (t.Bid == 0 || !std::isfinite(t.Bid) || !std::isfinite(t.Ask) || !std::isfinite(t.High)
                || !std::isfinite(t.Low))
                continue;
            // The time of receipt replaces the one carried in the record, and all ticks of one
            // message share it.
            t.Time = now;
            const auto it = Index.find(Key(t.Symbol));
            if (it != Index.end())
                Apply(it->second, t);
        }
    }

    void Apply(int id, const Tick &t)
    {
        Product &p = Products[size_t(id)];
        // While the ring fills, this is the first free slot. Once full it is the oldest one: the
        // 31st tick goes to slot 0 and Head then moves to 1. The ring keeps the raw prices;
        // everything below works on the rounded ones.
        p.Ring[(p.Head + p.Count) % MaxTicks] = t;
        if (p.Count < MaxTicks)
            ++p.Count;
        else
            p.Head = (p.Head + 1) % MaxTicks;

        p.Bid = Round(t.Bid, p.Digits);
        p.Ask = Round(t.Ask, p.Digits);
        if (p.Type == 2) {
            // An ask of 100.17 gives 1 / 100.17 = 0.00998, rounded to 0.01. A zero ask is replaced
            // by 1 to avoid dividing by zero.
            p.Rate = Round(1.0 / (p.Ask != 0 ? p.Ask : 1.0), 4);
            p.MRate = 1.0;
        } else if (p.Type == 3) {
            // The rates come from the reference's latest stored prices. A tick of the reference
            // alone does not touch this product, whose rates follow at its own next tick.
            const Product &r = Products[size_t(p.Ref)];
            p.Rate = Round(r.Bid, 4);
            p.MRate = Round(Round((r.Ask + r.Bid) / 2, 4), p.Digits);
        } else {
            p.Rate = 1.0;
            p.MRate = Round((p.Ask + p.Bid) / 2, p.Digits);
        }

        for (int i : p.Positions) {
            Position &b = Positions[size_t(i)];
            // Only the part still open counts. Position 0 has 100000 - 20000 = 80000 open at
            // 1.0975 on side 0. At an ask of 1.0996 delta is -0.0021, which gives -21 pips, a
            // point value of 80000 * 0.0001 = 8 and an MTMpl of -168. Compare wants equal doubles,
            // so the long double steps and their order matter to the last bit.
            const long double open = qint64(b.Amount) - b.CloseAmount;
            const long double rate = p.Rate;
            // Side 1 gains when the price rises and closes at the bid; side 0 gains when it falls
            // and closes at the ask.
            b.Close = b.Side == 1 ? p.Bid : p.Ask;
            b.PointValue = double(open * b.Unit * rate);
            const long double delta =
                b.Side == 0 ? static_cast<long double>(b.Open) - b.Close : static_cast<long double>(b.Close) - b.Open;
            b.Pips = Clamp32(std::llrintl(delta / b.Unit));
            b.MTMpl = double(open * rate * delta);
        }
        for (int i : p.Pending) {
            Position &b = Pending[size_t(i)];
            // The choice is the reverse of the one for open positions: here side 0 takes the bid
            // and side 1 the ask.
            b.Close = b.Side == 0 ? p.Bid : p.Ask;
        }
        // The rows read the MTMpl and Close just written above, and the customer reads the same
        // positions, so both come after the position loop.
        for (int r : p.Rows)
            Sum(Rows[size_t(r)]);
        if (!p.Positions.empty())
            Recalc();
    }

    void Sum(Row &r)
    {
        // Each sum starts from zero instead of being adjusted by the change, so rounding errors do
        // not build up over the ticks. Qty and Amount take the full size, closed parts included:
        // 13 side 0 positions of symbol 0 give 130 and 1300000. ClosePrice is simply that of the
        // last matching position.
        qint64 qty = 0, amount = 0;
        r.OpenPriceSum = 0;
        r.MTMpl = 0;
        r.ClosePrice = 0;
        for (int i : Products[size_t(r.Product)].Positions) {
            const Position &b = Positions[size_t(i)];
            if (b.Side != r.Side)
                continue;
            qty += b.Qty;
            amount += b.Amount;
            r.OpenPriceSum += b.Open;
            r.MTMpl += b.MTMpl;
            r.ClosePrice = b.Close;
        }
        r.Qty = Clamp32(qty);
        r.Amount = Clamp32(amount);
    }

    void Recalc()
    {
        Account &c = Customer;
        double mtmpl = 0, prms = 0, comm = 0, used = 0;
        qint64 amount = 0, qty = 0, trades = 0;
        // Goes over the whole book, not just the symbol that ticked. Here, unlike in Sum, closed
        // parts are taken off: 490 positions, 125 of them partly closed, give an Amount of
        // 49000000 - 2500000 = 46500000. With the 50 pending orders Trades is 540.
        for (const Position &b : Positions) {
            if (!b.Mine)
                continue;
            ++trades;
            mtmpl += b.MTMpl;
            prms += b.Prms;
            comm += b.Comm;
            used += b.Used;
            amount += qint64(b.Amount) - b.CloseAmount;
            qty += qint64(b.Qty) - b.CloseQty;
        }
        for (const Position &b : Pending) {
            if (!b.Mine)
                continue;
            ++trades;
            used += b.Used;
        }
        // The order of these additions is part of the result, as another order could change the
        // last bit and fail the exact comparison.
        c.Netpl = mtmpl + comm + prms;
        c.Equity = c.Balance + c.Netpl - c.MC;
        // With 250000 used of an equity of 1000000 this is 25.00, and UsableScale below is 75. A
        // zero equity gives 0 and 100 instead of a division by zero.
        c.UsedScale = c.Equity != 0 ? Round(used / c.Equity * 100, 2) : 0.0;
        c.Used = used;
        c.Usable = c.Equity - used;
        c.UsableScale = 100 - c.UsedScale;
        c.MTMpl = mtmpl;
        c.Comm = comm;
        c.Prms = prms;
        c.Qty = Clamp32(qty);
        c.Amount = Clamp32(amount);
        c.Trades = Clamp32(trades);
    }
};

} // namespace plain

// The first figure in which the two differ, or an empty text.
QByteArray Compare(const Terminal &t, const plain::Program &p)
{
    auto differ = [](const char *what, int i, double a, double b) {
        // The comparison is exact, without a tolerance, and a NaN on either side counts as a
        // difference. Seventeen digits are enough to tell any two doubles apart in the text, which
        // shows the terminal's value first.
        return a == b ? QByteArray()
                      : QByteArray(what) + ' ' + QByteArray::number(i) + ": " + QByteArray::number(a, 'g', 17) + " / "
                + QByteArray::number(b, 'g', 17);
    };
    QByteArray d;
    for (int i = 0; i < t.Products.Count() && d.isEmpty(); ++i) {
        const TProductItem *a = t.Products.Items(i);
        const plain::Product &b = p.Products[size_t(i)];
        d = differ("bid", i, a->Bid, b.Bid) + differ("ask", i, a->Ask, b.Ask) + differ("rate", i, a->Rate, b.Rate)
            + differ("mrate", i, a->MRate, b.MRate) + differ("ticks", i, t.Store.Items(i)->Count(), b.Count);
    }
    for (int i = 0; i < t.Bills.Count() && d.isEmpty(); ++i) {
        const TCustBillItem *a = t.Bills.Items(i);
        const plain::Position &b = p.Positions[size_t(i)];
        d = differ("close", i, a->ClosePrice, b.Close) + differ("pips", i, a->pips, b.Pips)
            + differ("mtmpl", i, a->MTMpl, b.MTMpl) + differ("point value", i, a->PointValue, b.PointValue);
    }
    for (int i = 0; i < t.PendBills.Count() && d.isEmpty(); ++i)
        d = differ("pending close", i, t.PendBills.Items(i)->ClosePrice, p.Pending[size_t(i)].Close);
    // The counts are compared before the loop below, which indexes the plain rows by the
    // terminal's count.
    if (d.isEmpty() && t.Summs.Count() != int(p.Rows.size()))
        d = "row count";
    for (int i = 0; i < t.Summs.Count() && d.isEmpty(); ++i) {
        const TCustBillSummItem *a = t.Summs.Items(i);
        const plain::Row &b = p.Rows[size_t(i)];
        d = differ("row qty", i, a->Qty, b.Qty) + differ("row amount", i, a->Amount, b.Amount)
            + differ("row open", i, a->OpenPriceSum, b.OpenPriceSum) + differ("row mtmpl", i, a->MTMpl, b.MTMpl)
            + differ("row close", i, a->ClosePrice, b.ClosePrice);
    }
    const TCustomerItem &c = t.Customer;
    const plain::Account &e = p.Customer;
    if (d.isEmpty())
        d = differ("equity", 0, c.Equity, e.Equity) + differ("mtmpl", 0, c.MTMpl, e.MTMpl)
            + differ("netpl", 0, c.Netpl, e.Netpl) + differ("used", 0, c.usedMrg, e.Used)
            + differ("used %", 0, c.usedMrgScale, e.UsedScale) + differ("usable", 0, c.usblMrg, e.Usable)
            + differ("usable %", 0, c.usblMrgScale, e.UsableScale) + differ("comm", 0, c.Comm, e.Comm)
            + differ("prms", 0, c.Prms, e.Prms) + differ("qty", 0, c.Qty, e.Qty)
            + differ("amount", 0, c.Amount, e.Amount) + differ("trades", 0, c.OpenTrades, e.Trades);
    return d;
}

// One tick per message, the symbols taken in turn over the first `spread` symbols. Each
// iteration passes the same batch of messages through the terminal and through the plain
// program, each timed on its own.
void RunPath(benchmark::State &state, int spread)
{
    const BookSpec spec;
    Terminal terminal(spec);
    plain::Program program(spec);
    // The batch has 800 messages: four per symbol when spread over all 200, forty per symbol over
    // 20.
    const std::vector<QByteArray> messages = spec.Messages(spread, 4 * Symbols);
    // Every symbol gets prices first (the rates of the cross symbols follow their references).
    for (const QByteArray &m : spec.Messages(Symbols, Symbols)) {
        terminal.Receive(m);
        program.Receive(m);
    }
    for (const QByteArray &m : messages) {
        terminal.Receive(m);
        program.Receive(m);
        // Every tick is checked here, outside the timing, so a mismatch is caught at the tick that
        // causes it and no timing is reported for unequal work.
        const QByteArray difference = Compare(terminal, program);
        if (!difference.isEmpty()) {
            state.SkipWithError(("the two differ in " + difference).constData());
            return;
        }
    }

    // The thread's own CPU time: other programs sharing the core do not count.
    auto cpuNs = [] { return vlmbench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) * 1e9; };
    double projectTime = 0;
    double plainTime = 0;
    qint64 ticks = 0;
    for (auto _ : state) {
        // The clock is read around whole batches, so the cost of reading it is shared by 800
        // ticks. The reading at t1 ends one side and starts the other.
        const double t0 = cpuNs();
        for (const QByteArray &m : messages)
            terminal.Receive(m);
        const double t1 = cpuNs();
        for (const QByteArray &m : messages)
            program.Receive(m);
        const double t2 = cpuNs();
        projectTime += t1 - t0;
        plainTime += t2 - t1;
        ticks += qint64(messages.size());
        // Marks the results as used, so the compiler cannot drop the work that leads to them.
        benchmark::DoNotOptimize(terminal.Customer.Equity);
        benchmark::DoNotOptimize(program.Customer.Equity);
    }
    // Both sides have taken the same messages the same number of times, so they must still agree
    // after the timed loop.
    if (!Compare(terminal, program).isEmpty())
        state.SkipWithError("the two differ after the run");
    const double projectNs = projectTime / double(ticks);
    const double plainNs = plainTime / double(ticks);
    state.SetItemsProcessed(ticks);
    state.counters["ns/tick"] = projectNs;
    state.counters["plain ns/tick"] = plainNs;
    state.counters["ratio"] = projectNs / plainNs;
    // 1000 / ns gives millions of ticks a second: 500 ns per tick is 2.
    state.counters["Mticks/s"] = 1000.0 / projectNs;
}

// Ticks of all 200 symbols in turn: one in ten reaches positions.
void BM_AccountTickPathAllSymbols(benchmark::State &state)
{
    // Of the 800 ticks in a batch, 80 recalculate the customer; the others end at the product's
    // prices and rates.
    RunPath(state, Symbols);
}
// Ticks of the 20 symbols holding the positions only: every tick recomputes 25 positions, two
// summary rows and the customer.
void BM_AccountTickPathPositionSymbols(benchmark::State &state)
{
    RunPath(state, PositionSymbols);
}

} // namespace

BENCHMARK(BM_AccountTickPathAllSymbols);
BENCHMARK(BM_AccountTickPathPositionSymbols);

VLM_BENCHMARK_MAIN(QCoreApplication)
