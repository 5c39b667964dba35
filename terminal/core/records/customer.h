#pragma once

#include "public/collectionex.h"
#include "public/pairwisesum.h"
#include "terminal/core/records/recordkeys.h"

#include <QByteArray>
#include <QSet>

#include <vector>

class TCustBillItem;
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
    qint32 Amount = 0; // open amount of the positions (recomputed)
    QByteArray Area;
    double Balance = 0;
    QByteArray BankCode;
    QByteArray BankName;
    qint32 bCanFund = 0;
    qint32 bCanTrade = 0;
    qint32 bOnline = 0;
    QByteArray Checksum;
    double Comm = 0; // commission of the open positions (recomputed)
    double CommScale = 0;
    QByteArray CompId;
    QByteArray Currency;
    QByteArray CustId; // the login name
    qint32 DefaultQty = 0;
    double dtLogin = 0;  // date-time
    double dtLogout = 0; // date-time
    double dtOpen = 0;   // date-time
    QByteArray Email;
    double Equity = 0; // recomputed
    QByteArray Fax;
    QByteArray FirstName;
    qint32 iCustId = 0;
    QByteArray IDCard;
    QByteArray IPLogin;
    qint32 itype = 0; // account type: 0 practice, 1 live
    QByteArray LastName;
    qint32 Leverage = 0;
    double MC = 0;    // deducted from equity (server)
    double MinMC = 0; // 0 after every recalculation
    double Mnmt = 0;  // 0 after every recalculation
    double MnmtScale = 0;
    QByteArray Mobile;
    double MTMpl = 0;      // floating profit and loss (recomputed)
    double Netpl = 0;      // MTMpl + Comm + Prms (recomputed)
    qint32 OpenTrades = 0; // counted positions and orders (recomputed)
    QByteArray password;   // the password key at login, never the clear password
    double Prms = 0;       // premiums (recomputed)
    qint32 Qty = 0;        // open quantity (recomputed)
    qint32 reserved_1 = 0;
    qint32 reserved_2 = 0;
    QByteArray reserved_3;
    QByteArray reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    QByteArray Sale;
    qint32 State = 0;
    QByteArray Tel;
    qint32 UnitSize = 0;     // contract units per lot of this account
    double usblMrg = 0;      // Equity - usedMrg (recomputed)
    double usblMrgScale = 0; // 100 - usedMrgScale (recomputed)
    double usedMrg = 0;      // margin in use (recomputed)
    double usedMrgScale = 0; // usedMrg in percent of Equity, 2 decimals (recomputed)

    // In memory only.
    bool Changed = false;            // the figures were recomputed during the current tick
    TCustBills *Bills = nullptr;     // open positions (not owned)
    TCustBills *PendBills = nullptr; // pending orders (not owned)
    bool PendBillUseMrg = false;     // pending orders count towards used margin and trades

    // Equity (2 decimals) in percent of the used margin, 2 decimals; 0 without used margin.
    virtual double GetRiskRate() const;
    // Lots per quantity unit: UnitSize / 100000.
    double GetLotScale() const;
    // Rebuilds the account figures from the customer's positions (and pending orders when
    // IncludePending or PendBillUseMrg). A value that is not a number (NaN, infinite) enters no
    // sum; the log says so once per record and field.
    void Recalc(bool IncludePending);
    // Recalc when the latest tick or merge recomputed a position or order. When nothing but
    // this tick has moved the lists since the latest recalculation (no record added, removed,
    // merged or decoded, same customer), the floating result changes by the change of the
    // tick's symbol's positions alone, and the sum stays the one a full recalculation gives.
    void RecalcOnTick(const TTickRec &Tick, bool IncludePending);
    // Recalc for a customer record that the server has just pushed: when neither list has
    // moved since the latest recalculation (no tick, merge or decode since, same customer), the
    // sums are those of that recalculation and only the figures made from the record's own
    // values are made again, so that a stream of pushes costs what it changes.
    void RecalcOnPush(bool IncludePending);

private:
    // Which records of a list are this customer's: taken anew for every record when the list
    // or the customer's CustId changes, and for a record whose CustId has been assigned since.
    class TOwnRecords
    {
    public:
        struct TMark
        {
            const TCustBillItem *Bill = nullptr;
            TKeyTextMark Id; // the record's CustId as judged
            bool Own = false;
        };
        // The records of the list in list order, each with its judgement (call under the
        // list's lock).
        const std::vector<TMark> &Sync(const TCustBills &List, const QByteArray &CustId);
        // Judges a record whose CustId is not the one of its mark.
        static void Judge(TMark &Mark, const QByteArray &CustId);

    private:
        const TCustBills *m_list = nullptr;
        quint64 m_generation = 0;
        TKeyTextMark m_custId;
        std::vector<TMark> m_marks;
    };

    // The sums of the latest full recalculation and what they were taken from.
    struct TSums
    {
        double MTMpl = 0;
        double Prms = 0;
        double Comm = 0;
        double Used = 0;
        qint64 Amount = 0;
        qint64 Qty = 0;
        qint64 Trades = 0;
    };
    struct TSumsBasis
    {
        bool Valid = false;
        const TCustBills *Bills = nullptr;
        const TCustBills *PendBills = nullptr;
        quint64 BillsGeneration = 0;
        quint64 PendBillsGeneration = 0;
        quint64 BillsRecalcs = 0; // the open list's Recalcs() the floating sum has taken in
        bool Pending = false;
        TKeyTextMark CustId;
    };

    // The figures from m_sums, Balance and MC.
    void StoreFigures();
    // Neither list has changed other than by ticks since the sums were taken, for the same
    // customer and the same choice of pending orders.
    bool OnlyTicksSinceSums(bool IncludePending) const;
    // A value that may enter a sum: itself when it is a number, else 0 after saying so in the
    // log (once per record and field).
    double Summable(double Value, const TCustBillItem &Bill, const char *Field);
    // Logs once per key that a figure is not a number.
    void ReportNonFinite(const QByteArray &Key, const QByteArray &What);

    TOwnRecords m_ownBills;
    TOwnRecords m_ownPendBills;
    TSums m_sums;
    TSumsBasis m_sumsBasis;
    // The floating results of the customer's open positions, one term per position in list
    // order; m_termOf gives the term of each list position (-1: another customer's).
    TPairwiseSum m_floating;
    std::vector<int> m_termOf;
    QSet<QByteArray> m_reported; // figures already logged as not numbers
};

// Holder of the report field definitions of the customer record.
class TCustomers final : public TCollectionOf<TCustomerItem>
{
public:
    static void DefineFields(TFieldDefs &FieldDefs);
};
