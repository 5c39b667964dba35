#pragma once

// A terminal-side trade connection for the broker tests, on the core's own transport: packed
// framing, request ids, and every push recorded in arrival order.

#include "public/md5.h"
#include "terminal/core/net/ipclienttrading.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "tests/support/testpeer.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace brokertest {

struct Pushed
{
    quint16 Code = 0;
    QByteArray Payload;
};

// The 24-byte order result, read by its layout.
struct OrderResult
{
    QByteArray BillId;
    double Price = 0;
    qint16 Status = 0;
    quint16 ErrorCode = 0;

    static OrderResult Read(const QByteArray &p)
    {
        OrderResult r;
        if (p.size() != 24)
            return r;
        r.BillId = QByteArray(p.constData(), 12).split('\0').first();
        const quint64 bits = qFromLittleEndian<quint64>(p.constData() + 12);
        std::memcpy(&r.Price, &bits, sizeof bits);
        r.Status = qFromLittleEndian<qint16>(p.constData() + 20);
        r.ErrorCode = qFromLittleEndian<quint16>(p.constData() + 22);
        return r;
    }
};

class TradeClient
{
public:
    explicit TradeClient(quint16 Port)
    {
        Client.Compress = true;
        Client.Timeout = 3000;
        Client.RemoteHost = QStringLiteral("127.0.0.1");
        Client.RemotePort = Port;
        Client.OnCommand = [this](TIPClientTrading *, quint16 Code, const char *Data, int Len) {
            Pushes.push_back({Code, QByteArray(Data, Len)});
        };
        Client.SetActive(true);
    }

    // A waiting request; False when no reply came.
    bool Ask(quint16 Code, const QByteArray &Payload, quint16 &ReplyCode, QByteArray &Reply)
    {
        return Client.SendAndWait(Code, Payload, ReplyCode, Reply);
    }
    bool Send(quint16 Code, const QByteArray &Payload)
    {
        return Client.Send(Code, Payload.constData(), int(Payload.size()));
    }

    static TCustomerItem LoginRecord(const QByteArray &Id, const QByteArray &Password, int Type = 0)
    {
        TCustomerItem c;
        c.CustId = Id;
        c.password = HashPassword(Password);
        c.itype = Type;
        return c;
    }
    // Logs in; the reply code (103 on success) and the error code of a refusal.
    quint16 Login(const QByteArray &Id, const QByteArray &Password, qint32 *Error = nullptr, int Type = 0)
    {
        quint16 code = 0;
        QByteArray reply;
        if (!Ask(306, LoginRecord(Id, Password, Type).Encode(), code, reply))
            return 0;
        if (Error)
            *Error = reply.size() >= 4 ? qFromLittleEndian<qint32>(reply.constData()) : 0;
        return code;
    }

    // Waits for the next push of a code that satisfies Pred (any, by default); takes it out.
    std::optional<Pushed> WaitPush(quint16 Code, const std::function<bool(const QByteArray &)> &Pred = {},
                                   int TimeoutMs = 3000)
    {
        std::optional<Pushed> found;
        vlmtest::TestPeer::waitUntil(
            [&] {
                for (auto it = Pushes.begin(); it != Pushes.end(); ++it) {
                    if (it->Code == Code && (!Pred || Pred(it->Payload))) {
                        found = *it;
                        Pushes.erase(it);
                        return true;
                    }
                }
                return false;
            },
            TimeoutMs);
        return found;
    }

    // The next push of any of the codes; takes it out.
    std::optional<Pushed> WaitAnyPush(std::initializer_list<quint16> Codes, int TimeoutMs = 3000)
    {
        std::optional<Pushed> found;
        const std::vector<quint16> codes(Codes);
        vlmtest::TestPeer::waitUntil(
            [&] {
                for (auto it = Pushes.begin(); it != Pushes.end(); ++it) {
                    if (std::find(codes.begin(), codes.end(), it->Code) != codes.end()) {
                        found = *it;
                        Pushes.erase(it);
                        return true;
                    }
                }
                return false;
            },
            TimeoutMs);
        return found;
    }

    // The next pushed bill of a code with that id and state.
    std::optional<TCustBillItem> WaitBill(quint16 Code, const QByteArray &BillId, int State, int TimeoutMs = 3000)
    {
        TCustBillItem bill;
        auto p = WaitPush(
            Code,
            [&](const QByteArray &payload) {
                TCustBillItem b;
                return b.Decode(payload) && (BillId.isEmpty() || b.BillId == BillId) && b.State == State;
            },
            TimeoutMs);
        if (!p || !bill.Decode(p->Payload))
            return std::nullopt;
        return bill;
    }

    TIPClientTrading Client;
    std::vector<Pushed> Pushes;
};

} // namespace brokertest
