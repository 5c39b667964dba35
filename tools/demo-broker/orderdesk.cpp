/*
 * Turns client requests and price ticks into changes of an account's open, pending and history
 * lists, and collects the messages that report them in the order they happened. Requests return a
 * result plus pushes, and a refused one adds or removes no bill; tick handling returns pushes
 * alone. Market orders and triggered pending orders meet in OpenPosition, while client closes,
 * stop or limit hits and forced closes meet in ClosePart. Ids, time, products and settings come
 * from the shared account book. Payloads are encoded when queued, so a customer record has to be
 * queued after the changes it reports.
 */
#include "tools/demo-broker/orderdesk.h"

#include "public/numeric.h"
#include "public/tickrec.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/recordkeys.h"
#include "tools/demo-broker/accountbook.h"
#include "tools/demo-broker/brokeraccount.h"
#include "tools/demo-broker/brokerlog.h"

#include <QMutexLocker>

#include <cmath>
#include <limits>

namespace {

// Any type other than 0 counts as a buy here, which is why CheckNewOrder admits only 0 and 1.
bool IsSell(const TCustBillItem &Bill)
{
    return Bill.itype == 0;
}

const char *SideText(const TCustBillItem &Bill)
{
    return IsSell(Bill) ? "sell" : "buy";
}

// The bills of one symbol in a list, by id: the list changes while they are worked through.
QList<QByteArray> BillIdsOf(const TCustBills &List, const QByteArray &Symbol)
{
    QList<QByteArray> ids;
    for (int i = 0; i < List.Count(); ++i) {
        // An empty symbol selects every bill; CloseAll relies on this.
        if (Symbol.isEmpty() || SameKeyText(List.Items(i)->Symbol, Symbol))
            ids << List.Items(i)->BillId;
    }
    return ids;
}

} // namespace

// Both arguments are kept as references, so the book and the log must outlive the desk.
OrderDesk::OrderDesk(AccountBook &Book, const BrokerLog &Log) : m_book(Book), m_log(Log) {}

void OrderDesk::PushBill(BrokerAccount &Account, quint16 Code, const TCustBillItem &Bill,
                         std::vector<AccountPush> &Pushes)
{
    // The bill is encoded at once, so the push stays valid when the bill is changed or removed
    // afterwards. The account is held as a plain pointer and must outlive the push.
    Pushes.push_back({&Account, Code, Bill.Encode()});
}

// Delivered to the account's own connections only, so it carries the account's key.
void OrderDesk::PushCustomer(BrokerAccount &Account, std::vector<AccountPush> &Pushes)
{
    Pushes.push_back({&Account, TradeCode::Customer, Account.OwnRecord(m_book.PendingUsesMargin()).Encode()});
}

// What the product states: a fixed margin per contract (FMrgCal set: FMarginInit per DAmount,
// times the rate FMrgRate %) or a share of the value (FMrgRate % of the amount at the price the
// order opens at, over 100). The new-order window shows the same figure before the click.
double OrderDesk::MarginOf(const TProductItem &Product, qint64 Amount, bool IsSell)
{
    // Stays 0 for a fixed-margin product whose DAmount is 0, which also avoids the division. Fixed
    // example: Amount 200000, DAmount 100000, FMarginInit 1000 and FMrgRate 100 give 2 * 1000 *
    // 100 / 100 = 2000.
    double margin = 0;
    if (Product.FMrgCal != 0) {
        if (Product.DAmount != 0)
            margin = double(Amount) / Product.DAmount * Product.FMarginInit * Product.FMrgRate / 100;
    } else {
        // With Amount 100000, a quote of 1.25 and FMrgRate 100 this gives 125000 * 100 / 100 / 100
        // = 1250.
        margin = double(Amount) * GetQuote(Product, IsSell) * Product.FMrgRate / 100 / 100;
    }
    return RoundTo(margin, 2);
}

bool OrderDesk::HasMargin(BrokerAccount &Account, double Extra)
{
    // Equity and used margin move with prices and bills, so they are brought up to date before the
    // comparison. Reaching the equity exactly still passes: 400 used plus 600 extra fits an equity
    // of 1000.
    Account.Recalc(m_book.PendingUsesMargin());
    return Account.Customer.usedMrg + Extra <= Account.Customer.Equity;
}

bool OrderDesk::StopsFitMarket(const TProductItem &Product, bool IsSell, double Stop, double Limit)
{
    // Zero means that no stop or limit is set and skips its check below; a negative level is
    // refused outright.
    if (Stop < 0 || Limit < 0)
        return false;
    bool above = false;
    if (Stop != 0) {
        // The call supplies both the bound and, through above, the side of it on which the level
        // has to lie. The variable is filled anew for the limit, whose side differs from that of
        // the stop.
        const double bound = GetStopLimitBound(Product, IsSell, true, above);
        if (!PriceSatisfiesBound(Stop, bound, above))
            return false;
    }
    if (Limit != 0) {
        const double bound = GetStopLimitBound(Product, IsSell, false, above);
        if (!PriceSatisfiesBound(Limit, bound, above))
            return false;
    }
    return true;
}

bool OrderDesk::StopsFitEntry(const TProductItem &Product, bool IsSell, double Entry, double Stop, double Limit)
{
    if (Stop < 0 || Limit < 0)
        return false;
    const int d = Product.PriceDigits();
    const double u = Product.PointSize();
    // A sell loses when the price rises, so its stop belongs above the entry and its limit below;
    // a buy is the mirror image. For a sell at 1.2000 with StopPips and LimitPips of 10 and a
    // point of 0.0001, the bounds are 1.2010 for the stop and 1.1990 for the limit. Both are
    // rounded to the product's digits so that binary noise does not decide a level lying right on
    // the bound.
    const double stopBound = RoundTo(IsSell ? Entry + Product.StopPips * u : Entry - Product.StopPips * u, d);
    const double limitBound = RoundTo(IsSell ? Entry - Product.LimitPips * u : Entry + Product.LimitPips * u, d);
    if (Stop != 0 && !PriceSatisfiesBound(Stop, stopBound, IsSell))
        return false;
    if (Limit != 0 && !PriceSatisfiesBound(Limit, limitBound, !IsSell))
        return false;
    return true;
}

// Runs the checks from the account to the product to the quantity and returns the first error
// found. UnitSize is written only once the unit count is known to fit, so the caller may use it
// only when the result is 0.
quint16 OrderDesk::CheckNewOrder(BrokerAccount &Account, const TCustBillItem &Order, const TProductItem *Product,
                                 qint32 &UnitSize) const
{
    if (!SameKeyText(Order.CustId, Account.Id()))
        return TradeError::BadAccount;
    if (Account.Customer.bCanTrade != 1)
        return TradeError::Refused;
    if (!Product)
        return TradeError::NoSuchProduct;
    if (Product->State != 1 || Product->CanTrade != 1 || Product->bCanOpen != 1
        || !m_book.IsSymbolAllowed(Account.Customer.CompId, Product->Symbol))
        return TradeError::TradingStopped;
    if (Order.itype != 0 && Order.itype != 1)
        return TradeError::UnknownTradeType;
    // The contract units of one quantity unit follow from the account's lot scale; what the
    // order says is not trusted. Worked in double and checked before anything becomes an int:
    // a large lot size times a large account unit does not fit one.
    const double units = std::trunc(Account.Customer.GetLotScale() * double(Product->DAmount));
    // Written as a negated comparison so that a NaN is refused too. Lot scale 0.1 with DAmount
    // 100000 gives 10000 units; anything below one whole unit is refused.
    if (!(units >= 1) || units > double(std::numeric_limits<qint32>::max())) {
        m_log.Fmt("trade %s: order refused: %g contract units per quantity unit do not fit", Account.Id(), units);
        return TradeError::BadQuantity;
    }
    UnitSize = qint32(units);
    if (Order.Qty <= 0)
        return TradeError::BadQuantity;
    // DAmount cannot be 0 here, because units would then have failed the check above. A quantity
    // of 5 with 10000 units each and DAmount 100000 is 0.5 lots.
    if (double(Order.Qty) * UnitSize / Product->DAmount > MaxLots)
        return TradeError::OverLimit;
    // The amount is stored as a 32-bit number, and MaxLots does not bound it when DAmount is
    // large, so the product is tested in 64 bits. NewOrder multiplies in plain int and depends on
    // this check.
    if (qint64(Order.Qty) * UnitSize > std::numeric_limits<qint32>::max()) {
        m_log.Fmt("trade %s: order refused: %d x %d contract units do not fit", Account.Id(), Order.Qty, UnitSize);
        return TradeError::OverLimit;
    }
    return 0;
}

// Validates the request, then sends a corrected copy to MarketOrder or PendingOrder according to
// stype. Every outcome reaches the one log line at the end, refusals included.
DeskOutcome OrderDesk::NewOrder(BrokerAccount &Account, const TCustBillItem &Order)
{
    DeskOutcome out;
    const TProductItem *product = m_book.Products().FindItem(Order.Symbol);
    qint32 unitSize = 0;
    if (const quint16 error = CheckNewOrder(Account, Order, product, unitSize)) {
        out.Result = ResultFailed(error);
    } else {
        // The request is const and its unit size and amount are the client's own figures, so both
        // are replaced in a copy from which margin and profit are later worked out.
        TCustBillItem order(Order);
        order.UnitSize = unitSize;
        order.Amount = order.Qty * unitSize;
        if (order.stype == "MO")
            out = MarketOrder(Account, order, *product);
        else if (order.stype == "ES" || order.stype == "EL")
            out = PendingOrder(Account, order, *product);
        else
            out.Result = ResultFailed(TradeError::UnknownTradeType);
    }
    m_log.Fmt("trade %s: new %s %s %s qty %d -> %s %s price %g error %d", Account.Id(), Order.stype, SideText(Order),
              Order.Symbol, Order.Qty, out.Result.Done() ? "done" : "refused", out.Result.BillId, out.Result.Price,
              out.Result.ErrorCode);
    return out;
}

// Checks the stops first and the margin second, and opens the position only when both pass. The
// result carries the price actually opened at, not the one in the request.
DeskOutcome OrderDesk::MarketOrder(BrokerAccount &Account, const TCustBillItem &Order, const TProductItem &Product)
{
    DeskOutcome out;
    if (!StopsFitMarket(Product, IsSell(Order), Order.Stop, Order.Limit)) {
        out.Result = ResultFailed(TradeError::BadOrder);
        return out;
    }
    if (!HasMargin(Account, MarginOf(Product, Order.Amount, IsSell(Order)))) {
        out.Result = ResultFailed(TradeError::NoMargin);
        return out;
    }
    const TCustBillItem &position = OpenPosition(Account, Order, Product, m_book.NextBillId(), out.Pushes);
    // Queued after the position exists, so the customer record is built with the new bill in the
    // open list.
    PushCustomer(Account, out.Pushes);
    out.Result = ResultDone(position.BillId, position.OpenPrice);
    return out;
}

// Places an order that waits for its entry price. The entry is rounded to the product's digits
// before it is checked, and the same rounded value is stored, so what was tested is what
// TriggerPending later compares.
DeskOutcome OrderDesk::PendingOrder(BrokerAccount &Account, const TCustBillItem &Order, const TProductItem &Product)
{
    DeskOutcome out;
    if (m_book.Params().GetBoolParam("DisablePendBill", false)) {
        out.Result = ResultFailed(TradeError::Refused);
        return out;
    }
    const double entry = RoundTo(Order.OpenPrice, Product.PriceDigits());
    bool above = false;
    const double bound = GetEntryPriceBound(Product, IsSell(Order), Order.stype == "ES", above);
    // The negated comparison refuses a NaN entry along with zero and negative ones.
    if (!(entry > 0) || !PriceSatisfiesBound(entry, bound, above)
        || !StopsFitEntry(Product, IsSell(Order), entry, Order.Stop, Order.Limit)) {
        out.Result = ResultFailed(TradeError::BadOrder);
        return out;
    }
    const double margin = MarginOf(Product, Order.Amount, IsSell(Order));
    // Waiting orders are held to the margin limit only when the book counts them. Otherwise a lack
    // of margin shows when the price is reached, because TriggerPending tests it in either case.
    if (m_book.PendingUsesMargin() && !HasMargin(Account, margin)) {
        out.Result = ResultFailed(TradeError::NoMargin);
        return out;
    }
    TCustBillItem *b = Account.Pending.Add();
    b->Assign(Order);
    b->BillId = m_book.NextBillId();
    b->FId = m_book.NextRowId();
    // Identity, names and symbol are taken from the account and the product, replacing whatever
    // the request had in these fields.
    b->CustId = Account.Id();
    b->CustName = Account.Customer.FirstName;
    b->CompId = Account.Customer.CompId;
    b->Symbol = Product.Symbol;
    b->OpenPrice = entry;
    b->Price = GetQuote(Product, IsSell(Order));
    b->CloseQty = 0;
    b->CloseAmount = 0;
    b->dUnit = Product.dUnit;
    b->Leverage = Account.Customer.Leverage;
    // Worked out at the quote of the moment; if the order triggers, OpenPosition computes the
    // margin again at the price then valid.
    b->usedMrg = margin;
    b->dtOpen = m_book.Now();
    b->ReOpenDt = b->dtOpen;
    b->RefBillId.clear();
    // State 2 marks a waiting order; ModifyOrder looks at the same value in a request to choose
    // its error code.
    b->State = 2;
    Account.Pending.Recalc(*b);
    b->ClosePrice = GetQuote(Product, IsSell(*b));
    PushBill(Account, TradeCode::PendingChanged, *b, out.Pushes);
    PushCustomer(Account, out.Pushes);
    out.Result = ResultDone(b->BillId, entry);
    return out;
}

// Adds the position and queues its bill, but neither checks margin nor queues the customer record;
// both are left to the callers. The returned reference points into the open list, so it must not
// be used once that bill is deleted.
TCustBillItem &OrderDesk::OpenPosition(BrokerAccount &Account, const TCustBillItem &Order, const TProductItem &Product,
                                       const QByteArray &BillId, std::vector<AccountPush> &Pushes)
{
    TCustBillItem *b = Account.Open.Add();
    b->Assign(Order);
    // A market order brings a new id, while a triggered pending order keeps its own, so the bill
    // can be followed from one list to the other.
    b->BillId = BillId;
    b->FId = m_book.NextRowId();
    b->CustId = Account.Id();
    b->CustName = Account.Customer.FirstName;
    b->CompId = Account.Customer.CompId;
    b->Symbol = Product.Symbol;
    // Overwrites the entry price of a triggered order as well: it opens at the market, which may
    // have moved past the entry.
    b->OpenPrice = GetQuote(Product, IsSell(Order)); // a sell opens at the bid, a buy at the ask
    b->Price = b->OpenPrice;
    b->CloseQty = 0;
    b->CloseAmount = 0;
    b->dUnit = Product.dUnit;
    b->Leverage = Account.Customer.Leverage;
    b->usedMrg = MarginOf(Product, b->Amount, IsSell(*b));
    b->dtOpen = m_book.Now();
    b->ReOpenDt = b->dtOpen;
    b->RefBillId.clear();
    b->Comm = 0;
    b->Prms = 0;
    b->State = 1;
    Account.Open.Recalc(*b);
    PushBill(Account, TradeCode::BillsChanged, *b, Pushes);
    return *b;
}

// The request has its own stype "CT" and names the position in RefBillId. Product and remaining
// quantity are read from the stored position, so the symbol in the request plays no part.
DeskOutcome OrderDesk::CloseOrder(BrokerAccount &Account, const TCustBillItem &Order)
{
    DeskOutcome out;
    TCustBillItem *position = nullptr;
    const TProductItem *product = nullptr;
    // The order of this chain matters: the position must be found before its symbol is looked up,
    // and the product before its flags are read.
    if (!SameKeyText(Order.CustId, Account.Id()))
        out.Result = ResultFailed(TradeError::BadAccount);
    else if (Order.stype != "CT")
        out.Result = ResultFailed(TradeError::UnknownTradeType);
    else if (!Account.Open.Find(Order.RefBillId, position))
        out.Result = ResultFailed(TradeError::AlreadyClosed);
    else if (!(product = m_book.Products().FindItem(position->Symbol)) || product->bCanClose != 1
             || product->State != 1)
        out.Result = ResultFailed(TradeError::TradingStopped);
    else if (Order.Qty <= 0 || Order.Qty > position->Qty - position->CloseQty)
        out.Result = ResultFailed(TradeError::BadQuantity);
    else {
        const QByteArray closeId = m_book.NextBillId();
        const double price = ClosePart(Account, position->BillId, Order.Qty, closeId, "close", out.Pushes);
        PushCustomer(Account, out.Pushes);
        out.Result = ResultDone(closeId, price);
    }
    // Successful closes are logged by ClosePart, so only refusals are written here.
    if (!out.Result.Done())
        m_log.Fmt("trade %s: close %s qty %d -> refused, error %d", Account.Id(), Order.RefBillId, Order.Qty,
                  out.Result.ErrorCode);
    return out;
}

// Computes the profit, adds a history row, books the cash, then removes or shrinks the position
// and queues the bill followed by the history row. Callers queue the customer record themselves,
// once after all their closes. Returns 0 without changing anything when the position or its
// product is not found.
double OrderDesk::ClosePart(BrokerAccount &Account, const QByteArray &BillId, qint32 Qty, const QByteArray &CloseId,
                            const char *Why, std::vector<AccountPush> &Pushes)
{
    // Held until the function returns, so the position is read, booked and removed or reduced
    // under a single lock.
    QMutexLocker locker(&Account.Open.Mutex());
    TCustBillItem *pos = nullptr;
    if (!Account.Open.Find(BillId, pos))
        return 0;
    const TProductItem *product = m_book.Products().FindItem(pos->Symbol);
    if (!product)
        return 0;
    const double price = GetQuote(*product, pos->IsBuy()); // a buy closes at the bid, a sell at the ask
    const qint32 openQty = pos->Qty - pos->CloseQty;
    const qint64 openAmount = qint64(pos->Amount) - pos->CloseAmount;
    // Limits the request to what is left open, so a quantity that is too large becomes a whole
    // close.
    Qty = qBound(0, Qty, openQty);
    const bool whole = Qty == openQty;
    // A whole close takes the remaining amount itself instead of multiplying, so no units are left
    // over.
    const qint64 amount = whole ? openAmount : qint64(Qty) * pos->UnitSize;
    // Positive when the position gained, whichever its side. A buy from 1.1000 closed at 1.1050
    // gives 0.0050; for an amount of 40000 and Rate 1 the profit is 200.00.
    const long double delta = IsSell(*pos) ? (long double)pos->OpenPrice - price : (long double)price - pos->OpenPrice;
    const double profit = RoundTo(double((long double)amount * product->Rate * delta), 2);

    // The row describes only the part closed now, so a position closed in three steps leaves three
    // rows sharing one OPENBILLID, each with its own CLOSEBILLID.
    TCustHistoryItem *h = Account.History.Add();
    h->FID = m_book.NextRowId();
    h->OPENBILLID = pos->BillId;
    h->CLOSEBILLID = CloseId;
    h->CUSTID = Account.Id();
    h->CustName = Account.Customer.FirstName;
    h->CompId = Account.Customer.CompId;
    h->SYMBOL = pos->Symbol;
    h->ITYPE = pos->itype;
    h->QTY = Qty;
    h->AMOUNT = qint32(amount);
    h->UNITSIZE = pos->UnitSize;
    h->DUNIT = pos->dUnit;
    h->LEVERAGE = pos->Leverage;
    h->OPENPRICE = pos->OpenPrice;
    h->OPENDT = pos->dtOpen;
    h->CLOSEPRICE = price;
    h->CLOSEDT = m_book.Now();
    h->Stop = pos->Stop;
    h->Limit = pos->Limit;
    // Signed like the profit: 0.0050 with a dUnit of 0.0001 is 50, and a loss is negative. A dUnit
    // of 0 would divide by zero, so it yields 0.
    h->PIPS = pos->dUnit > 0 ? qint32(RoundToInt64(delta / pos->dUnit)) : 0;
    h->MTMPL = profit;
    h->Netpl = profit;
    h->STATE = 1;
    m_book.BookFund(Account, "PL", profit, pos->BillId, pos->Symbol, Why);

    if (whole) {
        // The push needs the final state of the bill, and pos may no longer be used after the
        // deletion, so a copy is completed and sent.
        TCustBillItem gone(*pos);
        gone.CloseQty = gone.Qty;
        gone.CloseAmount = gone.Amount;
        gone.ClosePrice = price;
        gone.State = 3; // closed: the terminal takes it out of its list
        Account.Open.DeleteByBillId(BillId);
        PushBill(Account, TradeCode::BillsChanged, gone, Pushes);
    } else {
        // The margin shrinks in proportion to the amount that stays open: 1000 on 100000 units
        // becomes 600 after 40000 are closed. This uses the amounts from before the close, so it
        // does not depend on CloseAmount being raised below.
        pos->usedMrg = RoundTo(pos->usedMrg * double(openAmount - amount) / double(openAmount), 2);
        pos->CloseQty += Qty;
        pos->CloseAmount += qint32(amount);
        Account.Open.Recalc(*pos);
        PushBill(Account, TradeCode::BillsChanged, *pos, Pushes);
    }
    Pushes.push_back({&Account, TradeCode::HistoryAdded, h->Encode()});
    m_log.Fmt("trade %s: %s %s qty %d of %s at %g -> %s, profit %.2f", Account.Id(), Why, h->SYMBOL, Qty, h->OPENBILLID,
              price, CloseId, profit);
    return price;
}

std::vector<AccountPush> OrderDesk::CloseAll(BrokerAccount &Account)
{
    std::vector<AccountPush> pushes;
    // The ids are collected first because each whole close deletes from the list, which would
    // upset an index running over it.
    const QList<QByteArray> ids = BillIdsOf(Account.Open, {});
    for (const QByteArray &id : ids) {
        TCustBillItem *pos = nullptr;
        // Looked up again for each id, since the closes before it have changed the list.
        if (Account.Open.Find(id, pos))
            ClosePart(Account, id, pos->Qty - pos->CloseQty, m_book.NextBillId(), "close all", pushes);
    }
    // One customer record covers all the closes, and it is queued even when there was no position
    // to close.
    PushCustomer(Account, pushes);
    return pushes;
}

// Replaces stop and limit together, so a request that leaves one at 0 removes it. The id is sought
// among open positions first, then among pending orders. No customer record is queued, because
// quantity and margin stay as they are.
DeskOutcome OrderDesk::ModifyOrder(BrokerAccount &Account, const TCustBillItem &Order)
{
    DeskOutcome out;
    TCustBillItem *bill = nullptr;
    const TProductItem *product = nullptr;
    if (!SameKeyText(Order.CustId, Account.Id())) {
        out.Result = ResultFailed(TradeError::BadAccount);
    } else if (Account.Open.Find(Order.BillId, bill)) {
        product = m_book.Products().FindItem(bill->Symbol);
        // An open position is measured against the current market, since its stops act from now
        // on; a pending order below is measured against its entry price.
        if (!product || !StopsFitMarket(*product, IsSell(*bill), Order.Stop, Order.Limit)) {
            out.Result = ResultFailed(TradeError::BadOrder, bill->BillId);
        } else {
            bill->Stop = Order.Stop;
            bill->Limit = Order.Limit;
            PushBill(Account, TradeCode::BillsChanged, *bill, out.Pushes);
            out.Result = ResultDone(bill->BillId, bill->OpenPrice);
        }
    } else if (Account.Pending.Find(Order.BillId, bill)) {
        product = m_book.Products().FindItem(bill->Symbol);
        if (!product || !StopsFitEntry(*product, IsSell(*bill), bill->OpenPrice, Order.Stop, Order.Limit)) {
            out.Result = ResultFailed(TradeError::BadOrder, bill->BillId);
        } else {
            bill->Stop = Order.Stop;
            bill->Limit = Order.Limit;
            PushBill(Account, TradeCode::PendingChanged, *bill, out.Pushes);
            out.Result = ResultDone(bill->BillId, bill->OpenPrice);
        }
    } else {
        // The bill is in neither list, so the state the client believed it had selects the error:
        // 2 reports a pending order that is gone, anything else a closed position.
        out.Result = ResultFailed(Order.State == 2 ? TradeError::NotPending : TradeError::AlreadyClosed, Order.BillId);
    }
    m_log.Fmt("trade %s: modify %s stop %g limit %g -> %s error %d", Account.Id(), Order.BillId, Order.Stop,
              Order.Limit, out.Result.Done() ? "done" : "refused", out.Result.ErrorCode);
    return out;
}

DeskOutcome OrderDesk::DeletePendingOrder(BrokerAccount &Account, const TCustBillItem &Order)
{
    DeskOutcome out;
    TCustBillItem *bill = nullptr;
    if (!SameKeyText(Order.CustId, Account.Id())) {
        out.Result = ResultFailed(TradeError::BadAccount);
    } else if (!Account.Pending.Find(Order.BillId, bill)) {
        out.Result = ResultFailed(TradeError::NotPending, Order.BillId);
    } else {
        // Copied before the deletion, because the push, the result and the id passed to the
        // deletion all need the bill's data.
        TCustBillItem gone(*bill);
        gone.State = 4; // cancelled
        {
            QMutexLocker locker(&Account.Pending.Mutex());
            Account.Pending.DeleteByBillId(gone.BillId);
        }
        PushBill(Account, TradeCode::PendingChanged, gone, out.Pushes);
        // Where waiting orders count towards the margin, removing one frees some, so the customer
        // record follows.
        PushCustomer(Account, out.Pushes);
        out.Result = ResultDone(gone.BillId, gone.OpenPrice);
    }
    m_log.Fmt("trade %s: cancel %s -> %s error %d", Account.Id(), Order.BillId, out.Result.Done() ? "done" : "refused",
              out.Result.ErrorCode);
    return out;
}

// Walks through every account, and the order of the three steps matters. An order triggered by
// this tick is already a position when the stops are tested, and the risk rate is judged last, on
// what the stops have left open.
std::vector<AccountPush> OrderDesk::OnTick(const TTickRec &Tick)
{
    std::vector<AccountPush> pushes;
    const QByteArray symbol = Tick.SymbolText();
    for (int i = 0; i < m_book.AccountCount(); ++i) {
        BrokerAccount &account = m_book.AccountAt(i);
        using Part = std::vector<AccountPush> (OrderDesk::*)(BrokerAccount &, const QByteArray &);
        for (Part part : {&OrderDesk::TriggerPending, &OrderDesk::HitStops}) {
            std::vector<AccountPush> more = (this->*part)(account, symbol);
            pushes.insert(pushes.end(), more.begin(), more.end());
        }
        // Runs for each account whatever the tick's symbol; ForceClose itself decides whether
        // there is anything to do.
        std::vector<AccountPush> forced = ForceClose(account);
        pushes.insert(pushes.end(), forced.begin(), forced.end());
    }
    return pushes;
}

std::vector<AccountPush> OrderDesk::TriggerPending(BrokerAccount &Account, const QByteArray &Symbol)
{
    std::vector<AccountPush> pushes;
    const TProductItem *product = m_book.Products().FindItem(Symbol);
    if (!product)
        return pushes;
    for (const QByteArray &id : BillIdsOf(Account.Pending, Symbol)) {
        TCustBillItem *order = nullptr;
        if (!Account.Pending.Find(id, order))
            continue;
        const bool stop = order->stype == "ES";
        const double market = GetQuote(*product, IsSell(*order)); // the price the order opens at
        // A stop entry waits for the price to move on in the order's direction, a limit entry for
        // a better price. A sell "ES" at 1.1000 triggers at a bid of 1.0998, a sell "EL" at 1.1000
        // only from 1.1000 upwards.
        const bool reached = IsSell(*order) ? (stop ? market <= order->OpenPrice : market >= order->OpenPrice)
                                            : (stop ? market >= order->OpenPrice : market <= order->OpenPrice);
        if (!reached)
            continue;
        // The order leaves the pending list before the margin test, so that its own margin is not
        // counted twice when waiting orders use margin. The copy carries its data on to the push
        // and the new position.
        TCustBillItem done(*order);
        {
            QMutexLocker locker(&Account.Pending.Mutex());
            Account.Pending.DeleteByBillId(id);
        }
        const double margin = MarginOf(*product, done.Amount, IsSell(done));
        if (!HasMargin(Account, margin)) {
            // State 4 is the value a client's cancellation sends too, so a shortage of margin
            // looks like a cancelled order to the terminal.
            done.State = 4;
            PushBill(Account, TradeCode::PendingChanged, done, pushes);
            m_log.Fmt("trade %s: pending %s reached %g but the margin is short: cancelled", Account.Id(), id, market);
            continue;
        }
        done.State = 3; // carried out: leaves the pending list
        PushBill(Account, TradeCode::PendingChanged, done, pushes);
        OpenPosition(Account, done, *product, id, pushes);
        m_log.Fmt("trade %s: pending %s %s %s reached, opened at %g", Account.Id(), id, done.stype, done.Symbol,
                  market);
    }
    if (!pushes.empty())
        PushCustomer(Account, pushes);
    return pushes;
}

std::vector<AccountPush> OrderDesk::HitStops(BrokerAccount &Account, const QByteArray &Symbol)
{
    std::vector<AccountPush> pushes;
    const TProductItem *product = m_book.Products().FindItem(Symbol);
    if (!product)
        return pushes;
    for (const QByteArray &id : BillIdsOf(Account.Open, Symbol)) {
        TCustBillItem *pos = nullptr;
        if (!Account.Open.Find(id, pos))
            continue;
        // Tested at the price ClosePart will use: the bid for a buy, the ask for a sell.
        const double price = GetQuote(*product, pos->IsBuy());
        const bool sell = IsSell(*pos);
        // The test for a positive level keeps an unset stop from firing; without it any price
        // would reach a sell's stop of 0. A buy with its stop at 1.0950 and a bid of 1.0948 closes
        // at 1.0948, not at the stop level.
        const bool stopHit = pos->Stop > 0 && (sell ? price >= pos->Stop : price <= pos->Stop);
        const bool limitHit = pos->Limit > 0 && (sell ? price <= pos->Limit : price >= pos->Limit);
        // If both levels are met at once, the close is booked as a stop.
        if (stopHit || limitHit)
            ClosePart(Account, id, pos->Qty - pos->CloseQty, m_book.NextBillId(), stopHit ? "stop" : "limit", pushes);
    }
    if (!pushes.empty())
        PushCustomer(Account, pushes);
    return pushes;
}

std::vector<AccountPush> OrderDesk::ForceClose(BrokerAccount &Account)
{
    if (Account.Open.Count() == 0)
        return {};
    // Stops closed just before may have changed balance and margin, so the figures are refreshed
    // before the rate is read.
    Account.Recalc(m_book.PendingUsesMargin());
    const int threshold = m_book.Params().GetIntParam("Account_ForceSell", 0);
    // A threshold of 0, the default, turns forced closing off, and without used margin there is no
    // rate to judge. The comparison is strict: with a threshold of 30, a rate of 29.5 closes
    // everything and 30 does not.
    if (Account.Customer.usedMrg <= 0 || threshold <= 0 || Account.Customer.GetRiskRate() >= threshold)
        return {};
    m_log.Fmt("trade %s: risk rate %.2f below %d, closing every position", Account.Id(), Account.Customer.GetRiskRate(),
              threshold);
    return CloseAll(Account);
}
