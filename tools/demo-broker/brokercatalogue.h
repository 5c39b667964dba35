#pragma once

#include "public/gbktext.h" // ToGbk: the records' text of a text written in the source

#include "tools/demo-broker/marketsimulator.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// One product of the demo broker: the settings the terminal sees (named after the product
// record's fields) and how its price moves.
struct ProductDef
{
    QByteArray Symbol;     // at most 8 bytes: ticks carry it
    QByteArray sName;      // display name (GBK)
    QByteArray DSymbol;    // feed and chart symbol
    QByteArray Currency;   // currency of the traded item
    QByteArray DesCurency; // quote currency
    qint32 Digit = 4;
    double dUnit = 0.0001;
    qint32 Pips = 2; // spread in points
    qint32 StopPips = 10;
    qint32 LimitPips = 10;
    qint32 HangPips = 20;
    qint32 DAmount = 100000;  // contract units per lot
    qint32 itype = 1;         // quotation type 1-4
    QByteArray RefSymbol;     // type 3: the symbol that gives Rate
    QByteArray CurrRefSymbol; // type 3: the symbol that gives MRate
    qint32 FMrgCal = 0;
    double FMarginInit = 0;
    double FMrgRate = 100;
    qint32 State = 1;
    double StartPrice = 1;   // first bid
    double StepPoints = 1;   // typical live move in points
    double Volatility = 0.1; // yearly, of the generated history

    SymbolWalk Walk() const;
};

// One account. The password is kept only as its key (the password key the terminal sends).
struct AccountDef
{
    QByteArray CustId;
    QByteArray PasswordKey;
    QByteArray FirstName;
    QByteArray LastName;
    QByteArray CompId = "demo";
    qint32 itype = 0; // 0 practice, 1 live
    double Balance = 100000;
    qint32 Leverage = 100;
    qint32 UnitSize = 100000; // lot scale = UnitSize / 100000
    qint32 DefaultQty = 1;
    QByteArray Currency = "USD";
};

struct CompanyDef
{
    QByteArray CompId;
    QByteArray CName;
    QByteArray PCompID;
    QByteArray QtyList;        // empty: the terminal's built-in quantities
    QList<QByteArray> Blocked; // symbols the company may not trade
};

struct ParamDef
{
    QByteArray Name;
    QByteArray Value;
};

// What the broker serves: products, accounts, companies, server parameters and the broadcast
// message. Built in, or read from an ini file:
//
//   [Product.EURUSD]          one section per product; when the file has any, they replace
//   sName=...                 the built-in list. Keys are the product record's field names
//   Digit=4                   (Digit, dUnit, Pips, StopPips, LimitPips, HangPips, DAmount,
//   dUnit=0.0001              itype, RefSymbol, CurrRefSymbol, FMrgCal, FMarginInit, FMrgRate,
//   StartPrice=1.0850         DSymbol, Currency, DesCurency, State) plus StartPrice,
//                             StepPoints and Volatility; missing keys keep the defaults above.
//   [Account.trader1]         one section per account, added to the built-in "demo" (or
//   password=secret           replacing it): password (hashed at once, never kept) or
//   Balance=50000             PasswordKey, FirstName, LastName, CompId, itype, Balance,
//                             Leverage, UnitSize, DefaultQty, Currency.
//   [Company.demo]            CName, PCompID, QtyList ("1;2;5"), Blocked ("XAGUSD;USOIL").
//   [Params]                  server parameters by name, added or replacing the built-in ones.
//   [Mail]                    subject, content: the broadcast message.
class BrokerCatalogue final
{
public:
    // The built-in catalogue; the practice account "demo" gets DemoPassword.
    static BrokerCatalogue BuiltIn(const QByteArray &DemoPassword, int ServerTimeZone);
    // The built-in catalogue with a file's sections over it. False with Error when the file
    // cannot be read or defines a product badly (symbol too long, digits out of range, a
    // reference to an unknown symbol).
    bool LoadFile(const QString &FileName, QString &Error);

    std::vector<ProductDef> Products;
    std::vector<AccountDef> Accounts;
    std::vector<CompanyDef> Companies;
    std::vector<ParamDef> Params;
    QByteArray MailSubject;
    QByteArray MailContent;

    const ProductDef *FindProduct(const QByteArray &Symbol) const;
    const CompanyDef *FindCompany(const QByteArray &CompId) const;
    // Adds or replaces by id (letters compared without case).
    void PutAccount(const AccountDef &Account);
    void PutParam(const QByteArray &Name, const QByteArray &Value);

    // Every reference symbol names a product; Error names the first that does not.
    bool Check(QString &Error) const;
};
