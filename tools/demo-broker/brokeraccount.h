#pragma once

#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"

#include <QByteArray>

class TProducts;

// One account as the broker keeps it: the customer record, its open positions and pending
// orders (recomputed from the products on every tick with the same arithmetic the terminal
// uses), its closed trades and cash movements, and the password key it logs in with.
class BrokerAccount final
{
public:
    explicit BrokerAccount(TProducts &Products);
    Q_DISABLE_COPY_MOVE(BrokerAccount)

    const QByteArray &Id() const { return Customer.CustId; }

    // The customer record for anyone but the account itself: figures recomputed, no password key.
    TCustomerItem PublicRecord(bool PendingUsesMargin);
    // The customer record for the account's own connections: as PublicRecord, with the current
    // password key, which the terminal logs in again with after a reconnect.
    TCustomerItem OwnRecord(bool PendingUsesMargin);
    void Recalc(bool PendingUsesMargin);

    TCustomerItem Customer;
    TCustBills Open{0};
    TCustBills Pending{1};
    TCustHistorys History;
    TCustFunds Funds;
    QByteArray PasswordKey;
};
