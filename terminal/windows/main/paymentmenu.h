#pragma once

#include <QString>

class TCustomerItem;
class TSoftDistribution;

// What the two payment menu items ("银商转账", "农行托管") do for an account, decided from the
// distribution file and the customer. The addresses come from the distribution file: they are
// filled only through the safe formatter, and only web addresses (http, https) are ever opened,
// so that an address of the file cannot start a local program.
struct TPaymentStep
{
    enum TKind {
        None,     // nothing happens (practice account, no right to move funds, no such mode)
        FundPage, // the deposit and withdrawal window shows Address
        OpenUrl,  // the browser opens Address
        Refused,  // the address is unusable (Reason); logged, nothing opens
    };
    TKind Kind = None;
    QString Address;
    QString Reason;

    // "银商转账": by CustPayType.
    static TPaymentStep Pay(const TSoftDistribution &Distribution, const TCustomerItem &Customer);
    // "农行托管": TradeHost5B is the address, TradeHost5 and TradeHost4B the mode.
    static TPaymentStep Pay2(const TSoftDistribution &Distribution, const TCustomerItem &Customer);

    // An address holding "%s" gets the upper-cased account id in its place; False when it holds
    // other "%" sequences.
    static bool FillAddress(const QString &Address, const QByteArray &CustId, QString &Out);
    // True for an absolute http or https address with a host.
    static bool IsWebAddress(const QString &Address);
};
