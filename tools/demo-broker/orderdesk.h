#pragma once

#include "tools/demo-broker/tradeprotocol.h"

#include <QByteArray>

#include <vector>

class AccountBook;
class BrokerAccount;
class BrokerLog;
class TCustBillItem;
class TProductItem;
struct TTickRec;

// A message for every trade connection of one account.
struct AccountPush
{
    BrokerAccount *Account = nullptr;
    quint16 Code = 0;
    QByteArray Payload;
};

// What an order request did: its result and the pushes that follow it.
struct DeskOutcome
{
    TTradeResultRec Result;
    std::vector<AccountPush> Pushes;
};

// The order desk: carries out market orders at the current price, places, changes and cancels
// pending orders, closes positions (whole or in part, one or all), and on every tick triggers
// the pending orders whose price was reached, closes positions whose stop or limit was hit,
// and closes every position of an account whose risk rate fell below "Account_ForceSell".
// Each change books the balance, the closed trade and the cash movement in the account book
// and yields the pushes the terminal merges into its lists.
class OrderDesk final
{
public:
    OrderDesk(AccountBook &Book, const BrokerLog &Log);

    DeskOutcome NewOrder(BrokerAccount &Account, const TCustBillItem &Order);
    DeskOutcome CloseOrder(BrokerAccount &Account, const TCustBillItem &Order);
    std::vector<AccountPush> CloseAll(BrokerAccount &Account);
    DeskOutcome ModifyOrder(BrokerAccount &Account, const TCustBillItem &Order);
    DeskOutcome DeletePendingOrder(BrokerAccount &Account, const TCustBillItem &Order);
    // After the book has taken the tick.
    std::vector<AccountPush> OnTick(const TTickRec &Tick);

    // Largest order, in lots.
    double MaxLots = 100;

    // The margin an order of Amount charges, rounded to cents: what the product states.
    static double MarginOf(const TProductItem &Product, qint64 Amount, bool IsSell);

private:
    DeskOutcome MarketOrder(BrokerAccount &Account, const TCustBillItem &Order, const TProductItem &Product);
    DeskOutcome PendingOrder(BrokerAccount &Account, const TCustBillItem &Order, const TProductItem &Product);
    // Checks that apply to every new order; 0 when it may go on.
    quint16 CheckNewOrder(BrokerAccount &Account, const TCustBillItem &Order, const TProductItem *Product,
                          qint32 &UnitSize) const;
    // Stop and limit of a market order or position against the market; of a pending order
    // against its entry price.
    static bool StopsFitMarket(const TProductItem &Product, bool IsSell, double Stop, double Limit);
    static bool StopsFitEntry(const TProductItem &Product, bool IsSell, double Entry, double Stop, double Limit);
    // Room for more margin: the account's used margin plus Extra within its equity.
    bool HasMargin(BrokerAccount &Account, double Extra);
    // Opens a position from an order (market order or triggered pending order).
    TCustBillItem &OpenPosition(BrokerAccount &Account, const TCustBillItem &Order, const TProductItem &Product,
                                const QByteArray &BillId, std::vector<AccountPush> &Pushes);
    // Closes Qty quantity units of a position at the market; returns the closing price.
    double ClosePart(BrokerAccount &Account, const QByteArray &BillId, qint32 Qty, const QByteArray &CloseId,
                     const char *Why, std::vector<AccountPush> &Pushes);
    std::vector<AccountPush> TriggerPending(BrokerAccount &Account, const QByteArray &Symbol);
    std::vector<AccountPush> HitStops(BrokerAccount &Account, const QByteArray &Symbol);
    std::vector<AccountPush> ForceClose(BrokerAccount &Account);

    void PushBill(BrokerAccount &Account, quint16 Code, const TCustBillItem &Bill, std::vector<AccountPush> &Pushes);
    void PushCustomer(BrokerAccount &Account, std::vector<AccountPush> &Pushes);

    AccountBook &m_book;
    const BrokerLog &m_log;
};
