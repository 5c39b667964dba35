/*
 * Gives the session tests a complete client side and the tools to talk to it. TradingRig starts
 * the peer, points the session at its own records and lists, and turns callbacks and signals into
 * names in one event list, so a test can check what was raised and in which order. A test calls
 * connect() first, then push() to send something as the server or flush() before it looks at
 * received(). The free functions and Bytes build payloads independently of the session's own code.
 */
#pragma once

// A trading session wired to every record and list it serves, connected over 127.0.0.1 to the
// scriptable peer, with every event it raises written down in order.
#include "public/gbktext.h"
#include "public/serializer.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/net/tickcontainer.h"
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/custbillsumms.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/funds.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/mails.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"
#include "terminal/core/session/clienttrading.h"
#include "tests/support/tempdir.h"
#include "tests/support/testpeer.h"

#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <initializer_list>

namespace vlmtest {

inline QByteArray gbk(const char *utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

// Little-endian bytes written field by field, for expected payloads.
class Bytes final
{
public:
    // The writers return the object itself, so a payload reads as one chain in the order of its
    // fields.
    Bytes &i16(qint16 v) { return put(&v, 2); }
    Bytes &i32(qint32 v) { return put(&v, 4); }
    Bytes &f64(double v) { return put(&v, 8); }
    // An 8-bit string: int32 byte count, then the bytes.
    Bytes &str(const QByteArray &s)
    {
        // The count is in bytes, not characters: two Chinese characters in GBK count as 4.
        i32(qint32(s.size()));
        m_bytes += s;
        return *this;
    }
    Bytes &raw(const QByteArray &b)
    {
        m_bytes += b;
        return *this;
    }
    Bytes &zeros(int n)
    {
        m_bytes += QByteArray(n, '\0');
        return *this;
    }
    const QByteArray &data() const { return m_bytes; }
    // Lets a finished chain be returned or passed where a QByteArray is expected, as orderResult()
    // and le32() do.
    operator QByteArray() const { return m_bytes; }

private:
    template <class T> Bytes &put(const T *v, int n)
    {
        // n has to be the size of T; the callers pass 2, 4 and 8 to match their types. The swap
        // works on a copy and changes nothing on a little-endian machine.
        T le = qToLittleEndian(*v);
        m_bytes += QByteArray(reinterpret_cast<const char *>(&le), n);
        return *this;
    }
    QByteArray m_bytes;
};

// The 24-byte order result, written field by field.
inline QByteArray orderResult(const QByteArray &billId, double price, qint16 status, quint16 errorCode)
{
    // The id field has exactly 12 bytes: a longer id is cut, and "B1" is followed by 10 zero
    // bytes. With 8 bytes for the price, 2 for the status and 2 for the error code that makes 24.
    QByteArray id = billId.left(12);
    id += QByteArray(12 - id.size(), '\0');
    // The error code goes out low byte first: 0x0102 becomes 02 01.
    return Bytes()
        .raw(id)
        .f64(price)
        .i16(status)
        .raw(QByteArray(1, char(errorCode & 0xFF)))
        .raw(QByteArray(1, char(errorCode >> 8)));
}

inline QByteArray le32(qint32 v)
{
    return Bytes().i32(v);
}

// The order dialog of the tests: writes down every result it gets.
class ResultDialog final : public QObject, public TTradeResultReceiver
{
public:
    // Stores a copy, so the results can be checked after the call has ended.
    void HandleTradeResult(const TTradeResultRec &Result) override { results.append(Result); }
    QList<TTradeResultRec> results;
};

// A position or pending order as the server sends it.
inline TCustBillItem bill(const QByteArray &id, qint32 state, const QByteArray &symbol = "EURUSD", qint32 side = 1)
{
    TCustBillItem b;
    b.BillId = id;
    b.State = state;
    b.Symbol = symbol;
    b.itype = side;
    // The same customer id as the one TradingRig signs its customer with.
    b.CustId = "C1001";
    b.Qty = 1;
    b.Amount = 100000;
    b.OpenPrice = 1.25;
    return b;
}

// The list type cannot be deduced and has to be named by the caller, while the item type follows
// from the braces. The items are copied into a temporary list, so the caller's records stay as
// they are.
template <class List, class Item> QByteArray encodeList(std::initializer_list<Item> items)
{
    List list;
    for (const Item &i : items)
        list.Add()->Assign(i);
    return TSerializer::EncodeCollection(list);
}

// The ids come in list order, so a comparison also checks the order of the records.
template <class List> QByteArrayList billIds(const List &list)
{
    QByteArrayList ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.append(list.Items(i)->BillId);
    return ids;
}

class TradingRig final
{
public:
    static constexpr quint16 SentinelCode = TClientTrading::psRawData;
    // Marker pushes use the raw data code and are told apart by this beginning alone. A raw
    // payload of a test must not start with it, or it would be counted as a marker and not
    // recorded.
    static inline const QByteArray SentinelMark = QByteArrayLiteral("~sentinel~");

    TradingRig() : config(scratch.path())
    {
        // Without a listening peer the rest is left unwired.
        if (!peer.listen())
            return;
        peer.setPacked(true);
        config.VLM_Host = "127.0.0.1";
        // The port is known only once the peer listens, so this has to come after listen().
        config.Trade_Port = peer.port();

        customer.CustId = "C1001";
        customer.CompId = "CO1";
        customer.password = "0123456789abcdef";
        // The records refer to each other and to the lists by address, all within this one object.
        customer.Bills = &bills;
        customer.PendBills = &pendBills;
        bills.Products = &products;
        pendBills.Products = &products;
        summs.Bills = &bills;
        summs.Products = &products;

        session.Timeout = 3000;
        session.Config = &config;
        session.CompParams = &compParams;
        session.Products = &products;
        session.Company = &company;
        session.Customer = &customer;
        session.SysParams = &sysParams;
        session.Resources = &resources;
        session.TickContainer = &ticks;
        session.Bills = &bills;
        session.PendBills = &pendBills;
        session.BillSumms = &summs;
        session.Historys = &historys;
        session.Mails = &mails;
        session.IPClient()->ConnectTimeoutMs = 2000;

        // Makes a callback that records a name and ignores its sender. Only the pointer is kept,
        // which is enough for string literals.
        auto note = [this](const char *name) { return [this, name](TClientTrading *) { events.append(name); }; };
        session.OnCompanyChanged = note("Company");
        session.OnCustomerChanged = note("Customer");
        session.OnProductsChanged = note("Products");
        session.OnBillsChanged = note("Bills");
        session.OnPendingChanged = note("Pending");
        session.OnHistoryChanged = note("History");
        session.OnMailArrived = note("Mail");
        session.OnRawData = [this](const char *data, int len) {
            // A copy of the bytes, so that what is recorded does not depend on the session's
            // buffer after the callback returns.
            const QByteArray bytes(data, len);
            if (bytes.startsWith(SentinelMark))
                ++sentinels;
            else {
                events.append("Raw");
                raw.append(bytes);
            }
        };
        // The qualified name is needed because the rig has a connect() of its own.
        QObject::connect(&session, &TClientTrading::ServerExit, [this] { events.append("WM_SERVEREXIT"); });
        QObject::connect(&session, &TClientTrading::TradeDisconnect, [this] { events.append("WM_TRADEDISCONNECT"); });
        QObject::connect(&session, &TClientTrading::ReLoginFailed, [this](const QByteArray &err) {
            events.append("ReLoginFailed");
            reloginErrors.append(err);
        });
    }

    bool connect()
    {
        session.SetActive(true);
        return session.Connected();
    }

    // Sends a push and returns once the session has handled it (a marker push sent after it
    // has come through), with queued notifications delivered.
    bool push(quint16 code, const QByteArray &payload)
    {
        // Read before anything is sent. The peer's data arrives in the order it was written, so
        // once this count is reached the payload ahead of the marker has been handled too.
        const int expected = sentinels + 1;
        peer.sendTrade(0, code, payload);
        peer.sendTrade(0, SentinelCode, SentinelMark);
        const bool handled = TestPeer::waitUntil([&] { return sentinels >= expected; });
        // settle() stands first so that it runs even if the marker did not come through in time.
        return TestPeer::settle() && handled;
    }

    // Returns once everything the session has written so far has reached the peer.
    bool flush() { return peer.flushFrom(session.IPClient()->Client()); }

    // Trade packets the peer received with this code.
    QList<TradePacket> received(quint16 code) const
    {
        QList<TradePacket> out;
        for (const TradePacket &p : peer.trades())
            if (p.code == code)
                out.append(p);
        return out;
    }

    // Declared before config, whose construction takes this folder's path.
    ScratchDir scratch;
    TestPeer peer;
    TSYSResources resources;
    TClientConfig config;
    TCustomerItem customer;
    TCompanyItem company;
    TProducts products;
    TCompParams compParams;
    TSYSParams sysParams;
    TTickContainer ticks;
    TCustBills bills{0};
    TCustBills pendBills{1};
    TCustBillSumms summs;
    TCustHistorys historys;
    TMails mails;
    TCustFundSumms fundSumms;
    TCustFunds funds;
    ResultDialog dialog; // registered by the tests that want it
    // Declared after the records and lists it points to, so it is destroyed before them.
    TClientTrading session;

    QStringList events;
    QList<QByteArray> raw;
    QList<QByteArray> reloginErrors;
    // Counts over the life of the rig and is not reset; push() goes by the increase.
    int sentinels = 0;
};

} // namespace vlmtest
