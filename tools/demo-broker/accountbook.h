#pragma once

#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"
#include "tools/demo-broker/brokeraccount.h"

#include <QByteArray>

#include <memory>
#include <vector>

class BrokerCatalogue;
class BrokerClock;
struct PasswordRecord;
struct TTickRec;

// The broker's books: products with their live prices, server parameters, companies and
// their symbol settings, broadcast mails, and the accounts with their positions, orders,
// closed trades and cash movements. Logins, registrations and password changes are checked
// here; the queries of the session loading and the reports are answered from here. Orders
// are the order desk's.
class AccountBook final
{
public:
    AccountBook(const BrokerCatalogue &Catalogue, const BrokerClock &Clock);
    ~AccountBook();
    Q_DISABLE_COPY_MOVE(AccountBook)

    // A price moves: products first (bid, ask, rates), then every account's lists.
    void ApplyTick(const TTickRec &Tick);

    TProducts &Products() { return m_products; }
    TSYSParams &Params() { return m_params; }
    TMails &Mails() { return m_mails; }
    const TCompanyItem *Company(const QByteArray &CompId) const;
    // The symbol settings of one company (every product, CanTrade 0 for the blocked ones).
    void CompParamsOf(const QByteArray &CompId, TCompParams &Out) const;
    bool IsSymbolAllowed(const QByteArray &CompId, const QByteArray &Symbol) const;
    bool PendingUsesMargin() const;

    BrokerAccount *Find(const QByteArray &CustId) const;
    int AccountCount() const { return int(m_accounts.size()); }
    BrokerAccount &AccountAt(int Index) const { return *m_accounts[size_t(Index)]; }

    // 0 when the customer record (id, password key, account type) opens the account.
    quint16 Login(const TCustomerItem &Request, BrokerAccount *&Account);
    // A new practice account from the registration record; its id is also its first password.
    quint16 Register(const TCustomerItem &Request, BrokerAccount *&Account);
    quint16 ChangePassword(BrokerAccount &Account, const PasswordRecord &Record);

    // Replies of the list queries.
    QByteArray BillsOf(BrokerAccount &Account, const TCustBill_Query &Query) const;
    QByteArray HistoryOf(BrokerAccount &Account, const TCustBill_Query &Query) const;
    QByteArray FundsOf(BrokerAccount &Account, const TCustFund_Query &Query) const;
    QByteArray FundSummaryOf(BrokerAccount &Account, const TCustFund_Query &Query);

    // Books a cash movement of a fund type ("DP", "PL", ...) and moves the balance.
    void BookFund(BrokerAccount &Account, const QByteArray &Type, double Amount, const QByteArray &BillId,
                  const QByteArray &Symbol, const QByteArray &Description);

    QByteArray NextBillId();
    qint32 NextRowId();
    double Now() const;

private:
    BrokerAccount &AddAccount(const TCustomerItem &Record, const QByteArray &PasswordKey);

    const BrokerCatalogue &m_catalogue;
    const BrokerClock &m_clock;
    TProducts m_products;
    TSYSParams m_params;
    TCompanys m_companies;
    TMails m_mails;
    std::vector<std::unique_ptr<BrokerAccount>> m_accounts;
    qint64 m_nextBill = 10000001;
    qint32 m_nextRow = 1;
    qint64 m_nextAccount = 80000001;
};
