/*
 * Keeps the demo broker's products, parameters, companies, mail and accounts in memory, filled
 * once from the catalogue by the constructor. Login and Register look up or create an account and
 * hand it back by pointer; the query methods then take that account and return its matching rows
 * encoded one after another. ApplyTick moves new prices into the shared product list and into the
 * bills of the accounts. Money enters an account through BookFund, which writes a fund row and the
 * new balance together. Methods that return quint16 give 0 for success and a TradeError code
 * otherwise.
 */
#include "tools/demo-broker/accountbook.h"

#include "public/md5.h"
#include "public/numeric.h"
#include "public/tickrec.h"
#include "terminal/core/records/recordkeys.h"
#include "tools/demo-broker/brokercatalogue.h"
#include "tools/demo-broker/brokerclock.h"
#include "tools/demo-broker/tradeprotocol.h"

#include <QRegularExpression>

namespace {

bool InPeriod(double When, double Start, double End)
{
    // No period (both 0) means everything; an end of 0 means up to now.
    if (Start == 0 && End == 0)
        return true;
    // Both ends belong to the period: with Start 10 and End 20, the times 10 and 20 pass and 20.5
    // does not.
    return When >= Start && (End == 0 || When <= End);
}

} // namespace

AccountBook::AccountBook(const BrokerCatalogue &Catalogue, const BrokerClock &Clock)
    : m_catalogue(Catalogue)
    , m_clock(Clock)
{
    int seq = 0;
    for (const ProductDef &def : Catalogue.Products) {
        TProductItem *p = m_products.Add();
        p->Symbol = def.Symbol;
        p->sName = def.sName;
        // A product without a display symbol of its own shows its plain symbol.
        p->DSymbol = def.DSymbol.isEmpty() ? def.Symbol : def.DSymbol;
        p->Currency = def.Currency;
        p->DesCurency = def.DesCurency;
        p->Digit = def.Digit;
        p->dUnit = def.dUnit;
        p->Pips = def.Pips;
        p->StopPips = def.StopPips;
        p->LimitPips = def.LimitPips;
        p->HangPips = def.HangPips;
        p->DAmount = def.DAmount;
        p->itype = def.itype;
        p->RefSymbol = def.RefSymbol;
        p->CurrRefSymbol = def.CurrRefSymbol;
        p->FMrgCal = def.FMrgCal;
        p->FMarginInit = def.FMarginInit;
        p->FMrgRate = def.FMrgRate;
        // Value of one price unit for one lot: a dUnit of 0.0001 with a DAmount of 100000 gives
        // 10.
        p->FPipValue = def.dUnit * def.DAmount;
        p->State = def.State;
        p->CanTrade = 1;
        p->bCanOpen = 1;
        p->bCanClose = 1;
        // Numbered from 1 in catalogue order.
        p->Seq = ++seq;
    }
    // Prices and rates from the start prices; twice, so that a cross finds the prices of the
    // symbols it refers to whatever their order.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ProductDef &def : Catalogue.Products) {
            TTickRec t;
            t.SetSymbol(def.Symbol);
            t.Bid = def.StartPrice;
            // The start price is the bid, and the ask lies Pips units above it: 1.1000 with 3 pips
            // of 0.0001 gives 1.1003.
            t.Ask = def.StartPrice + def.Pips * def.dUnit;
            bool changed = false;
            m_products.ApplyTick(t, changed);
        }
    }

    for (const ParamDef &def : Catalogue.Params) {
        TSYSParamItem *p = m_params.Add();
        p->ParamId = def.Name;
        p->ParamValue = def.Value;
        p->State = 1;
    }
    for (const CompanyDef &def : Catalogue.Companies) {
        TCompanyItem *c = m_companies.Add();
        c->CompId = def.CompId;
        c->CName = def.CName;
        c->ShortName = def.CName;
        c->PCompID = def.PCompID;
        c->QtyList = def.QtyList;
        c->state = 1;
        c->dtOpen = Now();
    }
    TMailItem *mail = m_mails.Add();
    mail->FId = 1;
    mail->subject = Catalogue.MailSubject;
    mail->content = Catalogue.MailContent;
    mail->mailfrom = "Velmora";
    mail->mailto = "all";
    mail->dt = Now();
    mail->dtStart = Now();
    mail->dtEnd = Now() + 30;
    mail->sendok = 1;
    mail->state = 1;

    // Accounts come after the products, because AddAccount builds each one on m_products.
    for (const AccountDef &def : Catalogue.Accounts) {
        TCustomerItem c;
        c.CustId = def.CustId;
        c.FirstName = def.FirstName;
        c.LastName = def.LastName;
        c.CompId = def.CompId;
        c.itype = def.itype;
        c.Leverage = def.Leverage;
        c.UnitSize = def.UnitSize;
        c.DefaultQty = def.DefaultQty;
        c.Currency = def.Currency;
        BrokerAccount &a = AddAccount(c, def.PasswordKey);
        // AddAccount has set the balance to 0, so the opening money is booked as a "DP" row and
        // the fund rows add up to the balance from the start.
        BookFund(a, "DP", def.Balance, {}, {}, "opening deposit");
    }
}

AccountBook::~AccountBook() = default;

double AccountBook::Now() const
{
    return m_clock.ServerNowDateTime();
}

QByteArray AccountBook::NextBillId()
{
    return QByteArray::number(m_nextBill++);
}

qint32 AccountBook::NextRowId()
{
    return m_nextRow++;
}

// Stores a copy of the record under the book's own starting values. The account lives on the heap
// behind a unique_ptr, so the returned reference stays good when later accounts make the list
// grow.
BrokerAccount &AccountBook::AddAccount(const TCustomerItem &Record, const QByteArray &PasswordKey)
{
    auto account = std::make_unique<BrokerAccount>(m_products);
    account->Customer.Assign(Record);
    TCustomerItem &c = account->Customer;
    // One more than the accounts already stored, so the first gets 1; it has to be taken before
    // the push_back below.
    c.iCustId = int(m_accounts.size()) + 1;
    // The customer record keeps no password; Login compares with PasswordKey instead.
    c.password.clear();
    c.Balance = 0;
    c.bCanTrade = 1;
    c.bCanFund = 1;
    c.bOnline = 0;
    c.State = 1;
    c.dtOpen = Now();
    // Zero or negative terms, as well as an empty currency, are replaced by defaults.
    if (c.Leverage <= 0)
        c.Leverage = 100;
    if (c.UnitSize <= 0)
        c.UnitSize = 100000;
    if (c.DefaultQty <= 0)
        c.DefaultQty = 1;
    if (c.Currency.isEmpty())
        c.Currency = "USD";
    // Login lowers the key it receives before comparing, so the stored one must be lower case too.
    account->PasswordKey = PasswordKey.toLower();
    m_accounts.push_back(std::move(account));
    return *m_accounts.back();
}

void AccountBook::ApplyTick(const TTickRec &Tick)
{
    // ApplyTick needs a variable to report into, but the answer is not used here.
    bool changed = false;
    m_products.ApplyTick(Tick, changed);
    for (const auto &a : m_accounts) {
        a->Open.ApplyTick(Tick, changed);
        a->Pending.ApplyTick(Tick, changed);
    }
}

// Returns null when no company has this id, so callers test the result first.
const TCompanyItem *AccountBook::Company(const QByteArray &CompId) const
{
    for (int i = 0; i < m_companies.Count(); ++i) {
        if (SameKeyText(m_companies.Items(i)->CompId, CompId))
            return m_companies.Items(i);
    }
    return nullptr;
}

void AccountBook::CompParamsOf(const QByteArray &CompId, TCompParams &Out) const
{
    // Cleared before the lookup, so an unknown company leaves an empty list and not the caller's
    // old rows.
    Out.Clear();
    const CompanyDef *def = m_catalogue.FindCompany(CompId);
    if (!def)
        return;
    for (int i = 0; i < m_products.Count(); ++i) {
        const TProductItem *p = m_products.Items(i);
        TCompParamItem *item = Out.Add();
        item->CompId = def->CompId;
        item->Symbol = p->Symbol;
        // A blocked symbol still gets its row, marked 0.
        item->CanTrade = IsSymbolAllowed(CompId, p->Symbol) ? 1 : 0;
        item->Comm = p->Comm;
        item->COMMCLOSE = p->COMMCLOSE;
        item->PrmBuy = p->PrmBuy;
        item->PrmSell = p->PrmSell;
    }
}

bool AccountBook::IsSymbolAllowed(const QByteArray &CompId, const QByteArray &Symbol) const
{
    const CompanyDef *def = m_catalogue.FindCompany(CompId);
    // An unknown company has no block list, so every symbol is allowed.
    if (!def)
        return true;
    for (const QByteArray &blocked : def->Blocked) {
        if (SameKeyText(blocked, Symbol))
            return false;
    }
    return true;
}

bool AccountBook::PendingUsesMargin() const
{
    // A missing parameter counts as 0, so pending bills use margin only when it is set to 1.
    return m_params.GetIntParam("PendBillUseMrg", 0) == 1;
}

// The account stays owned by the book; null means that no id matches.
BrokerAccount *AccountBook::Find(const QByteArray &CustId) const
{
    for (const auto &a : m_accounts) {
        if (SameKeyText(a->Id(), CustId))
            return a.get();
    }
    return nullptr;
}

// Account stays null unless every check passes. The checks run in a fixed order, and the first
// that fails decides the code: empty id, no such account, disabled, wrong password.
quint16 AccountBook::Login(const TCustomerItem &Request, BrokerAccount *&Account)
{
    Account = nullptr;
    const QByteArray id = Request.CustId.trimmed();
    if (id.isEmpty())
        return TradeError::EmptyAccount;
    BrokerAccount *a = Find(id);
    // A practice login on a live account (or the other way) finds no account on this server.
    if (!a || a->Customer.itype != Request.itype)
        return TradeError::NoSuchAccount;
    if (a->Customer.State != 1)
        return TradeError::AccountDisabled;
    if (Request.password.toLower() != a->PasswordKey)
        return TradeError::WrongPassword;
    a->Customer.bOnline = 1;
    a->Customer.dtLogin = Now();
    a->Customer.IPLogin = "127.0.0.1";
    Account = a;
    return 0;
}

quint16 AccountBook::Register(const TCustomerItem &Request, BrokerAccount *&Account)
{
    Account = nullptr;
    if (Request.FirstName.trimmed().isEmpty())
        return TradeError::NameMissing;
    if (Request.itype != 0)
        return TradeError::RegisterFailed; // only practice accounts are opened here
    QByteArray id;
    // Skips numbers that existing accounts hold: with the counter at 500 and accounts 500 and 501
    // present, the new id is 502 and the counter ends at 503.
    do {
        id = QByteArray::number(m_nextAccount++);
    } while (Find(id));
    TCustomerItem c(Request);
    c.CustId = id;
    c.FirstName = Request.FirstName.trimmed();
    // An unknown company, or "root", is replaced by "demo".
    if (!Company(c.CompId) || SameKeyText(c.CompId, "root"))
        c.CompId = "demo";
    // The trading terms are fixed here, whatever the request carried.
    c.Leverage = 100;
    c.UnitSize = 100000;
    c.DefaultQty = 1;
    c.Currency = "USD";
    // The new id is also the first password.
    BrokerAccount &a = AddAccount(c, HashPassword(id));
    // A default-made AccountDef supplies the opening balance.
    BookFund(a, "DP", AccountDef().Balance, {}, {}, "opening deposit");
    Account = &a;
    return 0;
}

quint16 AccountBook::ChangePassword(BrokerAccount &Account, const PasswordRecord &Record)
{
    // Upper-case digits are refused, not converted: the key is stored as it comes, and Login
    // compares it with a lower-case one.
    static const QRegularExpression key(QStringLiteral("^[0-9a-f]{16}$"));
    if (!SameKeyText(Record.CustId, Account.Id()) || Record.Kind != 0
        || !key.match(QString::fromLatin1(Record.NewKey)).hasMatch())
        return TradeError::PasswordNotChanged;
    Account.PasswordKey = Record.NewKey;
    return 0;
}

QByteArray AccountBook::BillsOf(BrokerAccount &Account, const TCustBill_Query &Query) const
{
    QByteArray out;
    if (!SameKeyText(Query.CustId, Account.Id()))
        return out;
    // State 1 picks the open bills and 2 the pending ones; any other state gives an empty answer.
    const TCustBills *list = Query.BillState == 1 ? &Account.Open : (Query.BillState == 2 ? &Account.Pending : nullptr);
    if (!list)
        return out;
    for (int i = 0; i < list->Count(); ++i) {
        const TCustBillItem *b = list->Items(i);
        if (Query.Symbol.isEmpty() || SameKeyText(Query.Symbol, b->Symbol))
            out += b->Encode();
    }
    return out;
}

QByteArray AccountBook::HistoryOf(BrokerAccount &Account, const TCustBill_Query &Query) const
{
    QByteArray out;
    if (!SameKeyText(Query.CustId, Account.Id()))
        return out;
    for (int i = 0; i < Account.History.Count(); ++i) {
        const TCustHistoryItem *h = Account.History.Items(i);
        // The period is checked against the closing time; an empty symbol matches all.
        if (InPeriod(h->CLOSEDT, Query.dtStart, Query.dtEnd)
            && (Query.Symbol.isEmpty() || SameKeyText(Query.Symbol, h->SYMBOL)))
            out += h->Encode();
    }
    return out;
}

QByteArray AccountBook::FundsOf(BrokerAccount &Account, const TCustFund_Query &Query) const
{
    QByteArray out;
    if (!SameKeyText(Query.CustId, Account.Id()))
        return out;
    for (int i = 0; i < Account.Funds.Count(); ++i) {
        const TCustFundItem *f = Account.Funds.Items(i);
        if (InPeriod(f->DTLOG, Query.dtStart, Query.dtEnd)
            && (Query.stype.isEmpty() || SameKeyText(Query.stype, f->STYPE)))
            out += f->Encode();
    }
    return out;
}

// Splits the fund rows by date: those before the period make up the starting balance, those within
// it go to the total of their type. A deposit of 1000 before the start and a "PL" row of -50
// inside give Balance_Start 1000, Amount_PL -50 and Balance_End 950.
QByteArray AccountBook::FundSummaryOf(BrokerAccount &Account, const TCustFund_Query &Query)
{
    if (!SameKeyText(Query.CustId, Account.Id()))
        return {};
    const TCustomerItem c = Account.PublicRecord(PendingUsesMargin());
    TCustFundSummItem s;
    s.CustId = c.CustId;
    s.iCustId = c.iCustId;
    s.compid = c.CompId;
    if (const TCompanyItem *company = Company(c.CompId))
        s.CompName = company->CName;
    s.custname = c.FirstName;
    s.dtStart = Query.dtStart;
    s.dtEnd = Query.dtEnd;
    for (int i = 0; i < Account.Funds.Count(); ++i) {
        const TCustFundItem *f = Account.Funds.Items(i);
        // With no start date nothing counts as earlier, so no row is added to the starting
        // balance.
        if (Query.dtStart != 0 && f->DTLOG < Query.dtStart) {
            s.Balance_Start += f->AMOUNT;
            continue;
        }
        if (!InPeriod(f->DTLOG, Query.dtStart, Query.dtEnd))
            continue;
        // Upper-cased so that "dp" is counted with "DP".
        const QByteArray type = f->STYPE.toUpper();
        double *total = type == "DP" ? &s.Amount_DP
            : type == "WH"           ? &s.Amount_WH
            : type == "PL"           ? &s.Amount_PL
            : type == "PF"           ? &s.Amount_PF
            : type == "CF"           ? &s.Amount_CF
            : type == "FC"           ? &s.Amount_FC
            : type == "AD"           ? &s.Amount_AD
            : type == "DV"           ? &s.Amount_DV
                                     : nullptr;
        if (total)
            *total += f->AMOUNT;
    }
    s.Balance_End = s.Balance_Start + s.Amount_DP + s.Amount_WH + s.Amount_PL + s.Amount_PF + s.Amount_CF + s.Amount_FC
        + s.Amount_AD + s.Amount_DV;
    // Closed trades are only counted and summed here; they do not enter Balance_End.
    for (int i = 0; i < Account.History.Count(); ++i) {
        const TCustHistoryItem *h = Account.History.Items(i);
        if (!InPeriod(h->CLOSEDT, Query.dtStart, Query.dtEnd))
            continue;
        s.HBillNum += 1;
        s.HBillQty += h->QTY;
        s.HBillAmount += h->AMOUNT;
    }
    // These come from the record taken at the top and show the account as it is now, not at dtEnd.
    s.Balance = c.Balance;
    s.Equity = c.Equity;
    s.usedMrg = c.usedMrg;
    s.MTMpl = c.MTMpl;
    return s.Encode();
}

// Adds one fund row and moves the balance by its amount; a negative amount lowers it. A first
// deposit of 10000 gives BEFAMOUNT 0, AMOUNT 10000 and LASTAMOUNT 10000.
void AccountBook::BookFund(BrokerAccount &Account, const QByteArray &Type, double Amount, const QByteArray &BillId,
                           const QByteArray &Symbol, const QByteArray &Description)
{
    TCustomerItem &c = Account.Customer;
    TCustFundItem *f = Account.Funds.Add();
    f->FID = NextRowId();
    f->CUSTID = c.CustId;
    f->CustName = c.FirstName;
    f->CompId = c.CompId;
    f->STYPE = Type;
    f->FUNDTYPE = Type;
    f->BILLID = BillId;
    f->SYMBOL = Symbol;
    f->DES = Description;
    // Has to be read before the balance changes below.
    f->BEFAMOUNT = c.Balance;
    f->AMOUNT = RoundTo(Amount, 2);
    // Uses the rounded amount from the row, not the argument, so the row and the balance agree.
    c.Balance = RoundTo(c.Balance + f->AMOUNT, 2);
    f->LASTAMOUNT = c.Balance;
    f->DTLOG = Now();
    f->AUTODO = 1;
    f->ACTIVE = 1;
}
