/*
 * Decides what a payment menu item does and returns that as a step, without carrying it out. Pay
 * and Pay2 first check the customer's right to move funds, then choose by mode. The browser modes
 * end in OpenAsIs, so an address that IsWebAddress rejects comes back as Refused and not as
 * OpenUrl.
 */
#include "terminal/windows/main/paymentmenu.h"

#include "public/gbktext.h"
#include "public/softdistribution.h"
#include "public/tools.h"
#include "terminal/core/config/textformat.h"
#include "terminal/core/records/customer.h"

#include <QUrl>

namespace {

bool MayMoveFunds(const TCustomerItem &Customer)
{
    return Customer.itype != 0 && Customer.bCanFund != 0;
}

TPaymentStep Step(TPaymentStep::TKind Kind, const QString &Address, const QString &Reason = {})
{
    TPaymentStep s;
    s.Kind = Kind;
    s.Address = Address;
    s.Reason = Reason;
    return s;
}

// Opens Address as it is, when it is a web address.
TPaymentStep OpenAsIs(const QString &Address)
{
    if (!TPaymentStep::IsWebAddress(Address))
        return Step(TPaymentStep::Refused, Address, QStringLiteral("not a web address"));
    return Step(TPaymentStep::OpenUrl, Address);
}

// Fills the account id in and completes a missing web scheme.
TPaymentStep FillAndOpen(const QString &Address, const QByteArray &CustId, bool Complete)
{
    QString filled;
    if (!TPaymentStep::FillAddress(Address, CustId, filled))
        return Step(TPaymentStep::Refused, Address, QStringLiteral("the address does not format"));
    // The scheme is completed after the fill and tested last, so the test sees the very text that
    // would be opened.
    return OpenAsIs(Complete ? CompleteURL(filled) : filled);
}

} // namespace

bool TPaymentStep::FillAddress(const QString &Address, const QByteArray &CustId, QString &Out)
{
    // Without "%s" the text bypasses the formatter, so an escape such as "%20" in a plain address
    // stays as it is.
    if (!Address.contains(QLatin1String("%s"))) {
        Out = Address;
        return true;
    }
    QByteArray filled;
    if (!TextFormat::tryFormat(ToGbk(Address), {CustId.toUpper()}, filled))
        return false;
    Out = FromGbk(filled);
    return true;
}

bool TPaymentStep::IsWebAddress(const QString &Address)
{
    // StrictMode turns a malformed address down where the default mode would try to repair it.
    const QUrl url(Address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

TPaymentStep TPaymentStep::Pay(const TSoftDistribution &Distribution, const TCustomerItem &Customer)
{
    if (!MayMoveFunds(Customer))
        return {};
    const QString address = FromGbk(Distribution.CustPayUrl);
    // Only type 1 adds a missing scheme; for the types above it, an address without http or https
    // ends as Refused.
    switch (Distribution.CustPayType) {
    case 0: return Step(FundPage, address);
    case 1: return FillAndOpen(address, Customer.CustId, true);
    default: return FillAndOpen(address, Customer.CustId, false);
    }
}

TPaymentStep TPaymentStep::Pay2(const TSoftDistribution &Distribution, const TCustomerItem &Customer)
{
    if (!MayMoveFunds(Customer) || Distribution.TradeHost5B.isEmpty())
        return {};
    const QString address = FromGbk(Distribution.TradeHost5B);
    const QByteArray &mode = Distribution.TradeHost5;
    const QByteArray &mode4 = Distribution.TradeHost4B;
    // The order of the tests settles mixed modes: "2" wins whatever mode4 holds, and a "0" in
    // either field wins over a "1" in the other, so mode "1" with mode4 "0" gives FundPage.
    if (mode == "2")
        return OpenAsIs(address);
    if (mode4 == "0" || mode == "0")
        return Step(FundPage, address);
    if (mode4 == "1" || mode == "1")
        return FillAndOpen(address, Customer.CustId, true);
    return {};
}
