#pragma once

#include "public/collectionex.h"

#include <QByteArray>

class TCustBills;
class TFieldDefs;

// The logged-in customer's account: identity, rights, lot size and leverage, balance, and the
// account figures recomputed from the open positions (and pending orders) on every relevant
// tick. Also the payload of the login, re-login and registration requests.
class TCustomerItem : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    QByteArray Address;
    qint32 Amount = 0;          // open amount of the positions (recomputed)
    QByteArray Area;
    double Balance = 0;
    QByteArray BankCode;
    QByteArray BankName;
    qint32 bCanFund = 0;
    qint32 bCanTrade = 0;
    qint32 bOnline = 0;
    QByteArray Checksum;
    double Comm = 0;            // commission of the open positions (recomputed)
    double CommScale = 0;
    QByteArray CompId;
    QByteArray Currency;
    QByteArray CustId;          // the login name
    qint32 DefaultQty = 0;
    double dtLogin = 0;         // date-time
    double dtLogout = 0;        // date-time
    double dtOpen = 0;          // date-time
    QByteArray Email;
    double Equity = 0;          // recomputed
    QByteArray Fax;
    QByteArray FirstName;
    qint32 iCustId = 0;
    QByteArray IDCard;
    QByteArray IPLogin;
    qint32 itype = 0;           // account type: 0 practice, 1 live
    QByteArray LastName;
    qint32 Leverage = 0;
    double MC = 0;              // deducted from equity (server)
    double MinMC = 0;           // 0 after every recalculation
    double Mnmt = 0;            // 0 after every recalculation
    double MnmtScale = 0;
    QByteArray Mobile;
    double MTMpl = 0;           // floating profit and loss (recomputed)
    double Netpl = 0;           // MTMpl + Comm + Prms (recomputed)
    qint32 OpenTrades = 0;      // counted positions and orders (recomputed)
    QByteArray password;        // the password key at login, never the clear password
    double Prms = 0;            // premiums (recomputed)
    qint32 Qty = 0;             // open quantity (recomputed)
    qint32 reserved_1 = 0;
    qint32 reserved_2 = 0;
    QByteArray reserved_3;
    QByteArray reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    QByteArray Sale;
    qint32 State = 0;
    QByteArray Tel;
    qint32 UnitSize = 0;        // contract units per lot of this account
    double usblMrg = 0;         // Equity - usedMrg (recomputed)
    double usblMrgScale = 0;    // 100 - usedMrgScale (recomputed)
    double usedMrg = 0;         // margin in use (recomputed)
    double usedMrgScale = 0;    // usedMrg in percent of Equity, 2 decimals (recomputed)

    // In memory only.
    bool Changed = false;               // the figures were recomputed during the current tick
    TCustBills *Bills = nullptr;        // open positions (not owned)
    TCustBills *PendBills = nullptr;    // pending orders (not owned)
    bool PendBillUseMrg = false;        // pending orders count towards used margin and trades

    // Equity (2 decimals) in percent of the used margin, 2 decimals; 0 without used margin.
    virtual double GetRiskRate() const;
    // Lots per quantity unit: UnitSize / 100000.
    double GetLotScale() const;
    // Rebuilds the account figures from the customer's positions (and pending orders when
    // IncludePending or PendBillUseMrg).
    void Recalc(bool IncludePending);
    // Recalc when the latest tick or merge recomputed a position or order.
    void RecalcOnTick(const TTickRec &Tick, bool IncludePending);
};

// Holder of the report field definitions of the customer record.
class TCustomers final : public TCollectionOf<TCustomerItem>
{
public:
    static void DefineFields(TFieldDefs &FieldDefs);
};
