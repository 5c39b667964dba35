#pragma once

#include "public/collectionex.h"
#include "public/symbolindex.h"
#include "terminal/core/records/recordkeys.h"

#include <QByteArray>
#include <QHash>

#include <vector>

class TFieldDefs;
class TProductItem;
class TProducts;
class TSYSParams;

// A trade: an open position, a pending (entry) order, and the payload of every order request
// (new order, close, modify, cancel).
class TCustBillItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    QByteArray AlertAlias;
    QByteArray AlertEmail;
    qint32 Amount = 0; // contract units = Qty x UnitSize
    QByteArray BillId; // the server's id, the key of the lists
    QByteArray Checksum;
    qint32 CloseAmount = 0; // part of Amount already closed
    double ClosePrice = 0;  // a position's closing price now; a pending order's opening price
    qint32 CloseQty = 0;
    double Comm = 0;
    QByteArray CompId;
    QByteArray CustId;
    QByteArray CustName;
    double dtOpen = 0; // date-time
    double dUnit = 0;  // point size, copied from the product
    qint32 FId = 0;
    qint32 itype = 0; // side: 0 sell, 1 buy
    qint32 Leverage = 0;
    double Limit = 0;     // take-profit price; 0 = none
    double MTMpl = 0;     // floating profit and loss in the account's money
    double OpenPrice = 0; // opening price; a pending order's entry price
    qint32 pips = 0;      // floating result in points
    double Price = 0;
    double Prms = 0;
    qint32 Qty = 0;
    QByteArray RefBillId; // in a close order: the position to close
    double ReOpenDt = 0;  // date-time
    qint32 reserved_1 = 0;
    qint32 reserved_2 = 0;
    QByteArray reserved_3;
    QByteArray reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    qint32 State = 0; // 1 open position, 2 pending order, other: left the list
    double Stop = 0;  // stop-loss price; 0 = none
    qint32 StopMPips = 0;
    QByteArray stype; // "MO", "ES", "EL", "CT"
    QByteArray Symbol;
    qint32 UnitSize = 0;
    double usedMrg = 0;
    double validDt = 0; // date-time

    // In memory only: the value of one point of the open part in the account's money.
    double PointValue = 0;

    bool IsBuy() const { return itype == 1; }
};

// The open positions (kind 0) or the pending orders (kind 1) of the session. Pushed changes
// are merged in; every tick recomputes the positions of its symbol.
class TCustBills final : public TCollectionOf<TCustBillItem>
{
public:
    explicit TCustBills(quint8 Kind = 0);

    using TCollectionEx::IndexOf;

    // 0 open positions, 1 pending orders; fixed at creation.
    quint8 Kind() const { return m_kind; }
    // The State of the records that belong here: 1 for kind 0, 2 for kind 1.
    qint32 RecordState() const { return m_kind == 0 ? 1 : 2; }

    // A record was recalculated or removed by a merge or tick since the customer's figures were
    // last recomputed from this list (TCustomerItem::Recalc lowers it).
    bool Changed = false;
    // Quotes and rates (not owned); without them nothing is recalculated.
    TProducts *Products = nullptr;
    // Server parameters (not owned), linked by the data module.
    TSYSParams *SysParams = nullptr;

    // Merges a decoded list: records whose State is not this list's leave it, the others
    // overwrite the record of the same BillId or are appended, and are recalculated.
    void Merge(const TCustBills &Source);
    // Deletes the last record with that BillId. Takes no lock: callers hold it.
    void DeleteByBillId(const QByteArray &BillId);
    // The first record with that BillId, under the lock; the out value only when found.
    bool IndexOf(const QByteArray &BillId, int &Index) const;
    bool Find(const QByteArray &BillId, TCustBillItem *&Bill) const;

    // Closing price, point value, points and floating profit of one record from its product.
    void Recalc(TCustBillItem &Bill);
    // Positions: recalculates the records of the tick's symbol; pending orders: their opening
    // price. Changed (both) says whether a position was recalculated.
    void ApplyTick(const TTickRec &Tick, bool &Changed) override;
    // The record export, plus the record's Limit into a field "LIMIT_" when there is one.
    bool SaveToDataSet(TMemTable *DataSet) override;

    // The first record carrying the symbol of ticks of that key (TickSymbolKey), -1 when there
    // is none; NextOfSymbol steps from one to the next in list order, -1 after the last. The
    // caller holds the list's lock while it walks.
    int FirstOfTickKey(quint64 Key);
    int NextOfSymbol(int Position);

    // How many times records' floating results were recomputed (by Recalc or by a tick), and
    // whether the latest of these was a tick, with its key (TickSymbolKey). A reader that saw
    // Recalcs() one lower knows that only the records of that tick's symbol have moved since.
    quint64 Recalcs() const { return m_recalcs; }
    bool LatestRecalcByTick(quint64 &Key) const
    {
        Key = m_latestTickKey;
        return m_latestByTick;
    }

    // Field definitions of the report data sets of positions and orders.
    static void DefineFields(TFieldDefs &FieldDefs);

private:
    // Steps of the recalculation shared by Recalc and the tick.
    static void RecalcWith(TCustBillItem &Bill, const TProductItem &Product);

    const quint8 m_kind;
    TListSymbolIndex<TCustBills> m_symbols{TSymbolMisses::Trusted};
    quint64 m_recalcs = 0;
    quint64 m_latestTickKey = 0;
    bool m_latestByTick = false;
};
