/*
 * Puts together the data the demo broker starts from, in two layers. BuiltIn makes a complete
 * catalogue, and LoadFile lays an ini file's sections over whatever the object already holds.
 * Accounts, companies and parameters are merged one by one by id, while products are gathered
 * apart and swapped in as a whole list. Check runs last, on the final product list, because a
 * cross rate may refer to a product that stands anywhere in it. LoadFile changes the object in
 * place, so after a false return it can hold part of the file.
 */
#include "tools/demo-broker/brokercatalogue.h"

#include "public/gbktext.h"
#include "public/inifile.h"
#include "public/md5.h"
#include "public/numeric.h"

#include <QFileInfo>

#include <cmath>

namespace {

bool SameId(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Fills a currency pair from its six-letter symbol: "EURUSD" gives Currency EUR and DesCurency
// USD. The point size follows from the digits, so 4 digits give 0.0001 and 2 give 0.01. The one
// stop argument sets both the stop and the limit distance. Commodity and LoadFile also start from
// this record and overwrite what differs.
ProductDef Fx(const char *symbol, const QString &name, int digit, int spread, int stop, int hang, int itype,
              double start, double vol, const char *ref = "", const char *currRef = "")
{
    ProductDef p;
    p.Symbol = symbol;
    p.DSymbol = symbol;
    p.sName = ToGbk(name);
    p.Currency = QByteArray(symbol).left(3);
    p.DesCurency = QByteArray(symbol).mid(3, 3);
    p.Digit = digit;
    p.dUnit = std::pow(10.0, -digit);
    p.Pips = spread;
    p.StopPips = stop;
    p.LimitPips = stop;
    p.HangPips = hang;
    p.DAmount = 100000;
    p.itype = itype;
    p.RefSymbol = ref;
    p.CurrRefSymbol = currRef;
    p.FMrgCal = 0;
    p.FMrgRate = 100;
    p.StartPrice = start;
    p.StepPoints = 1.0;
    p.Volatility = vol;
    return p;
}

ProductDef Commodity(const char *symbol, const QString &name, int digit, int spread, int stop, int hang, int lot,
                     double marginPerLot, double start, double step, double vol)
{
    ProductDef p = Fx(symbol, name, digit, spread, stop, hang, 4, start, vol);
    // The whole symbol replaces the three letters Fx cut out, so a commodity cannot match a pair's
    // Currency when BuiltIn looks for a dollar price.
    p.Currency = symbol;
    p.DesCurency = "USD";
    p.DAmount = lot;
    // With FMrgCal 1 the margin is the amount per lot in FMarginInit, so a change to one has to go
    // with the other.
    p.FMrgCal = 1;
    p.FMarginInit = marginPerLot;
    p.StepPoints = step;
    return p;
}

} // namespace

SymbolWalk ProductDef::Walk() const
{
    SymbolWalk w;
    w.Symbol = Symbol;
    // The price feed may use a name of its own; without one the product's symbol serves for both.
    w.FeedSymbol = DSymbol.isEmpty() ? Symbol : DSymbol;
    w.Digits = Digit;
    w.Point = dUnit;
    w.SpreadPoints = Pips;
    w.StartBid = StartPrice;
    w.StepPoints = StepPoints;
    w.AnnualVolatility = Volatility;
    return w;
}

BrokerCatalogue BrokerCatalogue::BuiltIn(const QByteArray &DemoPassword, int ServerTimeZone)
{
    BrokerCatalogue c;
    c.Products = {
        Fx("EURUSD", QStringLiteral("欧元美元"), 4, 2, 10, 20, 1, 1.0850, 0.08),
        Fx("GBPUSD", QStringLiteral("英镑美元"), 4, 3, 10, 20, 1, 1.2650, 0.09),
        Fx("AUDUSD", QStringLiteral("澳元美元"), 4, 3, 10, 20, 1, 0.6550, 0.10),
        Fx("NZDUSD", QStringLiteral("纽元美元"), 4, 4, 10, 20, 1, 0.6050, 0.10),
        Fx("USDJPY", QStringLiteral("美元日元"), 2, 3, 10, 20, 2, 148.50, 0.10),
        Fx("USDCHF", QStringLiteral("美元瑞郎"), 4, 3, 10, 20, 2, 0.8850, 0.08),
        Fx("USDCAD", QStringLiteral("美元加元"), 4, 4, 10, 20, 2, 1.3550, 0.07),
        Fx("EURJPY", QStringLiteral("欧元日元"), 2, 4, 15, 25, 3, 161.10, 0.11, "USDJPY", "EURUSD"),
        Fx("EURGBP", QStringLiteral("欧元英镑"), 4, 3, 10, 20, 3, 0.8580, 0.07, "GBPUSD", "EURUSD"),
        Commodity("XAUUSD", QStringLiteral("现货黄金"), 2, 50, 100, 200, 100, 2000, 2030.50, 10, 0.15),
        Commodity("XAGUSD", QStringLiteral("现货白银"), 3, 30, 50, 100, 5000, 1500, 23.150, 5, 0.25),
        Commodity("USOIL", QStringLiteral("美国原油"), 2, 5, 20, 40, 1000, 1000, 75.40, 2, 0.30),
    };
    // A pair not quoted in dollars has no dollar value of price times amount, which a margin by
    // value would take: its margin is stated per lot instead, 1% of a lot's value in dollars.
    for (ProductDef &p : c.Products) {
        // Passes over commodities, which already have a margin per lot, and pairs quoted in
        // dollars.
        if (p.FMrgCal != 0 || p.DesCurency == "USD")
            continue;
        // Stays 1 for pairs such as USDJPY, whose traded currency is the dollar itself; otherwise
        // the start price of the pair that quotes the currency in dollars takes its place.
        double dollarsPerUnit = 1;
        for (const ProductDef &q : c.Products)
            if (q.Currency == p.Currency && q.DesCurency == "USD")
                dollarsPerUnit = q.StartPrice;
        p.FMrgCal = 1;
        // EURJPY finds EURUSD at 1.0850, so its margin is 100000 * 1.0850 / 100 = 1085 per lot;
        // USDJPY gets 100000 * 1 / 100 = 1000.
        p.FMarginInit = RoundTo(p.DAmount * dollarsPerUnit / 100, 2);
    }

    // Fields not set here keep AccountDef's defaults, among them the company "demo", which
    // therefore has to be in the company list below.
    AccountDef demo;
    demo.CustId = "demo";
    demo.PasswordKey = HashPassword(DemoPassword);
    demo.FirstName = "Demo";
    demo.LastName = "Trader";
    c.Accounts.push_back(demo);

    c.Companies = {
        {"root", ToGbk(QStringLiteral("Velmora 演示经纪")), "", "", {}},
        {"demo", ToGbk(QStringLiteral("演示代理")), "root", "", {}},
    };

    c.Params = {
        {"ServerTimeZone", QByteArray::number(ServerTimeZone)},
        {"PendBillUseMrg", "0"},
        {"BatchCloseAll", "1"},
        {"DisablePendBill", "0"},
        {"Account_ForceSell", "30"},
        {"SYSBalancePF", "1.5"},
    };
    c.MailSubject = ToGbk(QStringLiteral("欢迎使用演示服务器"));
    c.MailContent = ToGbk(QStringLiteral("这是本机的演示经纪服务器：价格为随机生成，仅供试用和测试。"));
    return c;
}

// Returns the first match, or null. The pointer leads into Products and is good only until that
// list is changed.
const ProductDef *BrokerCatalogue::FindProduct(const QByteArray &Symbol) const
{
    for (const ProductDef &p : Products) {
        if (SameId(p.Symbol, Symbol))
            return &p;
    }
    return nullptr;
}

const CompanyDef *BrokerCatalogue::FindCompany(const QByteArray &CompId) const
{
    for (const CompanyDef &c : Companies) {
        if (SameId(c.CompId, CompId))
            return &c;
    }
    return nullptr;
}

// Replaces the whole record, not single fields, so the caller has to pass a complete account.
void BrokerCatalogue::PutAccount(const AccountDef &Account)
{
    for (AccountDef &a : Accounts) {
        if (SameId(a.CustId, Account.CustId)) {
            a = Account;
            return;
        }
    }
    Accounts.push_back(Account);
}

void BrokerCatalogue::PutParam(const QByteArray &Name, const QByteArray &Value)
{
    for (ParamDef &p : Params) {
        if (SameId(p.Name, Name)) {
            // The name keeps its earlier spelling and place; only the value changes.
            p.Value = Value;
            return;
        }
    }
    Params.push_back({Name, Value});
}

// Stops at the first product that breaks a rule, so Error describes one problem at a time. It is
// left untouched on success.
bool BrokerCatalogue::Check(QString &Error) const
{
    for (const ProductDef &p : Products) {
        if (p.Symbol.isEmpty() || p.Symbol.size() > 8) {
            Error = QStringLiteral("product \"%1\": a symbol has 1 to 8 characters").arg(QString::fromLatin1(p.Symbol));
            return false;
        }
        if (p.DSymbol.size() > 11) {
            Error = QStringLiteral("product %1: the feed symbol has at most 11 characters")
                        .arg(QString::fromLatin1(p.Symbol));
            return false;
        }
        // The negated comparisons also refuse a NaN, which a plain "<= 0" would let through.
        if (p.Digit < 0 || p.Digit > 8 || !(p.dUnit > 0) || !(p.StartPrice > 0) || p.DAmount <= 0) {
            Error = QStringLiteral("product %1: Digit 0-8, and dUnit, StartPrice and DAmount above 0")
                        .arg(QString::fromLatin1(p.Symbol));
            return false;
        }
        // A cross is priced through two other products: EURJPY names USDJPY (type 2) and EURUSD
        // (type 1). A reference to another cross or to a commodity is refused.
        if (p.itype == 3) {
            const ProductDef *ref = FindProduct(p.RefSymbol);
            const ProductDef *curr = FindProduct(p.CurrRefSymbol);
            if (!ref || (ref->itype != 1 && ref->itype != 2) || !curr || curr->itype != 1) {
                Error = QStringLiteral("product %1: a cross needs RefSymbol of type 1 or 2 and CurrRefSymbol of type 1")
                            .arg(QString::fromLatin1(p.Symbol));
                return false;
            }
        }
    }
    return true;
}

bool BrokerCatalogue::LoadFile(const QString &FileName, QString &Error)
{
    if (!QFileInfo(FileName).isFile()) {
        Error = QStringLiteral("data file %1 not found").arg(FileName);
        return false;
    }
    TIniFile ini(FileName);
    std::vector<ProductDef> products;
    for (const QByteArray &section : ini.ReadSections()) {
        // Splits at the first dot only: "Account.a.b" is kind "account" with id "a.b". The kind is
        // compared in lower case, while the id keeps its letters.
        const qsizetype dot = section.indexOf('.');
        const QByteArray kind = (dot < 0 ? section : section.left(dot)).trimmed().toLower();
        const QByteArray id = dot < 0 ? QByteArray() : section.mid(dot + 1).trimmed();
        // These readers use the section name exactly as the file gives it, not the trimmed parts.
        auto str = [&](const char *key, const QByteArray &def) { return ini.ReadString(section, key, def); };
        auto num = [&](const char *key, double def) { return ini.ReadFloat(section, key, def); };
        auto integer = [&](const char *key, int def) { return ini.ReadInteger(section, key, def); };
        if (kind == "product" && !id.isEmpty()) {
            // Gives every key a default before the file is read; the currencies come from the id's
            // letters unless the section names them.
            ProductDef p = Fx(id.constData(), QString::fromLatin1(id), 4, 2, 10, 20, 1, 1, 0.1);
            p.sName = str("sName", id);
            p.DSymbol = str("DSymbol", id);
            p.Currency = str("Currency", p.Currency);
            p.DesCurency = str("DesCurency", p.DesCurency);
            // Has to be read before dUnit, whose default is worked out from it.
            p.Digit = integer("Digit", p.Digit);
            // The default point size only for a Digit the check below accepts (a wild one, such
            // as the most negative int, cannot even be negated); the check refuses the rest.
            p.dUnit = num("dUnit", p.Digit >= 0 && p.Digit <= 8 ? std::pow(10.0, -p.Digit) : 0.0);
            p.Pips = integer("Pips", p.Pips);
            p.StopPips = integer("StopPips", p.StopPips);
            p.LimitPips = integer("LimitPips", p.LimitPips);
            p.HangPips = integer("HangPips", p.HangPips);
            p.DAmount = integer("DAmount", p.DAmount);
            p.itype = integer("itype", p.itype);
            p.RefSymbol = str("RefSymbol", "");
            p.CurrRefSymbol = str("CurrRefSymbol", "");
            p.FMrgCal = integer("FMrgCal", p.FMrgCal);
            p.FMarginInit = num("FMarginInit", p.FMarginInit);
            p.FMrgRate = num("FMrgRate", p.FMrgRate);
            p.State = integer("State", p.State);
            p.StartPrice = num("StartPrice", p.StartPrice);
            p.StepPoints = num("StepPoints", p.StepPoints);
            p.Volatility = num("Volatility", p.Volatility);
            products.push_back(p);
        } else if (kind == "account" && !id.isEmpty()) {
            // Starts from AccountDef's defaults, not from a stored account with the same id, so
            // keys left out do not keep that account's earlier values.
            AccountDef a;
            a.CustId = id;
            const QByteArray key = str("PasswordKey", "");
            // A PasswordKey wins over a password; the password is hashed here and its text is not
            // stored.
            a.PasswordKey = key.isEmpty() ? HashPassword(str("password", "")) : key.toLower();
            a.FirstName = str("FirstName", id);
            a.LastName = str("LastName", "");
            a.CompId = str("CompId", a.CompId);
            a.itype = integer("itype", a.itype);
            a.Balance = num("Balance", a.Balance);
            a.Leverage = integer("Leverage", a.Leverage);
            a.UnitSize = integer("UnitSize", a.UnitSize);
            a.DefaultQty = integer("DefaultQty", a.DefaultQty);
            a.Currency = str("Currency", a.Currency);
            // Checked here because Check looks at products alone.
            if (a.Leverage <= 0 || a.UnitSize <= 0) {
                Error =
                    QStringLiteral("account %1: Leverage and UnitSize must be above 0").arg(QString::fromLatin1(id));
                return false;
            }
            PutAccount(a);
        } else if (kind == "company" && !id.isEmpty()) {
            CompanyDef c{id, str("CName", id), str("PCompID", "root"), str("QtyList", ""), {}};
            // Empty pieces are dropped, so "XAGUSD; USOIL;" gives two symbols and a missing key
            // gives none.
            for (const QByteArray &s : str("Blocked", "").split(';')) {
                if (!s.trimmed().isEmpty())
                    c.Blocked.append(s.trimmed());
            }
            bool replaced = false;
            for (CompanyDef &old : Companies) {
                if (SameId(old.CompId, id)) {
                    old = c;
                    replaced = true;
                }
            }
            if (!replaced)
                Companies.push_back(c);
        } else if (kind == "params") {
            for (const QByteArray &key : ini.ReadSection(section))
                PutParam(key, str(key.constData(), ""));
        } else if (kind == "mail") {
            // The current text is the default, so a section with just a subject leaves the content
            // as it was.
            MailSubject = str("subject", MailSubject);
            MailContent = str("content", MailContent);
        }
    }
    // One product section is enough to drop the earlier list, so a cross in the file needs its
    // reference products in the file too.
    if (!products.empty())
        Products = std::move(products);
    return Check(Error);
}
