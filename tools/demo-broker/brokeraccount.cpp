/*
 * Links an account's customer record to its open and pending lists, so one recalculation covers
 * them, and hands out copies of that record.
 */
#include "tools/demo-broker/brokeraccount.h"

BrokerAccount::BrokerAccount(TProducts &Products)
{
    Open.Products = &Products;
    Pending.Products = &Products;
    // Customer keeps pointers to sibling members, so the account has to stay at one address.
    Customer.Bills = &Open;
    Customer.PendBills = &Pending;
}

void BrokerAccount::Recalc(bool PendingUsesMargin)
{
    Customer.PendBillUseMrg = PendingUsesMargin;
    Customer.Recalc(false);
}

TCustomerItem BrokerAccount::PublicRecord(bool PendingUsesMargin)
{
    Recalc(PendingUsesMargin);
    TCustomerItem copy(Customer);
    copy.password.clear();
    return copy;
}

TCustomerItem BrokerAccount::OwnRecord(bool PendingUsesMargin)
{
    TCustomerItem copy = PublicRecord(PendingUsesMargin);
    copy.password = PasswordKey;
    return copy;
}
