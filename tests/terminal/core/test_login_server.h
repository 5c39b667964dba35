#pragma once

// A trade server for the login and the loading, scripted on the test peer: it answers the
// login (306) and the eight loading queries with one account's records, and the history query
// by date (6022). Used by the end-to-end tests and the login benchmark.
#include "terminal/core/records/company.h"
#include "terminal/core/records/compparams.h"
#include "terminal/core/records/custbills.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/history.h"
#include "terminal/core/records/products.h"
#include "terminal/core/records/queries.h"
#include "terminal/core/records/sysparams.h"
#include "tests/support/testpeer.h"

#include <QHostAddress>
#include <QSet>
#include <QStringList>

namespace vlmtest {

struct LoginAccount
{
    QByteArray custId = "u100";
    QByteArray compId = "C1";
    int products = 4;       // "P000", "P001", ...
    int forbiddenEvery = 0; // every n-th product (P000, P00n, ...) may not be traded; 0: none
    int positions = 2;      // open positions, on P001
    int pending = 1;        // pending orders, on P001
    int history = 0;        // closed trades of the history query
    int loginCode = 0;      // 0: the login is accepted; otherwise the error code sent back

    static QByteArray productSymbol(int i) { return "P" + QByteArray::number(i).rightJustified(3, '0'); }
    bool forbidden(int i) const { return forbiddenEvery > 0 && i % forbiddenEvery == 0; }
};

inline QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xff);
    return b;
}

// Encoded replies of one account.
class LoginReplies final
{
public:
    explicit LoginReplies(const LoginAccount &a) : m_account(a)
    {
        for (const auto &[id, value] : {std::pair<QByteArray, QByteArray>{"PendBillUseMrg", "1"},
                                        {"BatchCloseAll", "1"},
                                        {"ServerTimeZone", "8"}}) {
            TSYSParamItem p;
            p.ParamId = id;
            p.ParamValue = value;
            p.State = 1;
            sysParams += p.Encode();
        }
        for (int i = 0; i < a.products; ++i) {
            TProductItem p;
            p.Symbol = LoginAccount::productSymbol(i);
            p.DSymbol = p.Symbol;
            p.sName = "Product " + p.Symbol;
            p.Digit = 4;
            p.dUnit = 0.0001;
            p.itype = 1;
            p.State = 1;
            p.DAmount = 100000;
            p.Bid = 1.1;
            p.Ask = 1.1002;
            products += p.Encode();
            TCompParamItem c;
            c.CompId = a.compId;
            c.Symbol = p.Symbol;
            c.CanTrade = a.forbidden(i) ? 0 : 1;
            compParams += c.Encode();
        }
        for (int state : {1, 2}) {
            const int n = state == 1 ? a.positions : a.pending;
            for (int i = 0; i < n; ++i)
                bills[state] += bill(QByteArray(state == 1 ? "B" : "E") + QByteArray::number(i), state).Encode();
        }
        for (int i = 0; i < a.history; ++i) {
            TCustHistoryItem h;
            h.OPENBILLID = "H" + QByteArray::number(i);
            h.CLOSEBILLID = "C" + QByteArray::number(i);
            h.CUSTID = a.custId;
            h.SYMBOL = LoginAccount::productSymbol(1);
            h.QTY = 1;
            h.AMOUNT = 100000;
            h.OPENPRICE = 1.1;
            h.CLOSEPRICE = 1.2;
            h.MTMPL = 100;
            h.STATE = 3;
            history += h.Encode();
        }
    }

    TCustBillItem bill(const QByteArray &id, int state) const
    {
        TCustBillItem b;
        b.BillId = id;
        b.CustId = m_account.custId;
        b.CompId = m_account.compId;
        b.Symbol = LoginAccount::productSymbol(1);
        b.itype = 1;
        b.stype = state == 1 ? "MO" : "EL";
        b.State = state;
        b.Qty = 1;
        b.Amount = 100000;
        b.UnitSize = 100000;
        b.OpenPrice = 1.1;
        b.dUnit = 0.0001;
        return b;
    }

    QByteArray customer(const QByteArray &custId) const
    {
        TCustomerItem c;
        c.CustId = custId;
        c.CompId = m_account.compId;
        c.itype = 1;
        c.Balance = 10000;
        c.Leverage = 100;
        c.UnitSize = 100000;
        return c.Encode();
    }

    static QByteArray company(const QByteArray &compId)
    {
        TCompanyItem c;
        c.CompId = compId;
        c.CName = "Company " + compId;
        return c.Encode();
    }

    QByteArray sysParams, products, compParams, history;
    QByteArray bills[3];

private:
    LoginAccount m_account;
};

// Installs the script on Peer (packed, as the terminal's trade connection is). Logins that were
// received are listed in Logins as decoded customer records.
class LoginServer final
{
public:
    LoginServer(TestPeer &Peer, const LoginAccount &Account) : m_peer(Peer), m_account(Account), m_replies(Account)
    {
        m_peer.setPacked(true);
        m_peer.setTradeHandler([this](const TradePacket &rq) { return answer(rq); });
    }

    QList<TCustomerItem> logins;
    QStringList requests; // codes in order ("306", "2041", ...)

private:
    TradeAnswer answer(const TradePacket &rq)
    {
        requests << QString::number(rq.code);
        switch (rq.code) {
        case 306: {
            TCustomerItem c;
            c.Decode(rq.payload);
            logins << c;
            if (m_account.loginCode != 0)
                return TradeAnswer::reply(101, le32(m_account.loginCode));
            return TradeAnswer::reply(103);
        }
        case 2041: return TradeAnswer::reply(2041, m_replies.sysParams);
        case 2001: return TradeAnswer::reply(2001, LoginReplies::company(rq.payload));
        case 301: return TradeAnswer::reply(301, m_replies.customer(rq.payload));
        case 2012: return TradeAnswer::reply(2012, m_replies.products);
        case 2501: return TradeAnswer::reply(2501, m_replies.compParams);
        case 6021: {
            TCustBill_Query q;
            q.Decode(rq.payload);
            return TradeAnswer::reply(
                6021, q.BillState == 1 || q.BillState == 2 ? m_replies.bills[q.BillState] : QByteArray());
        }
        case 6022: return TradeAnswer::reply(6022, m_replies.history);
        default: return TradeAnswer::silent();
        }
    }

    TestPeer &m_peer;
    LoginAccount m_account;
    LoginReplies m_replies;
};

// Two peers on the same port, one on 127.0.0.1 (line A) and one on 127.0.0.2 (line B): the two
// lines of one server, told apart by their address.
inline bool listenOnBothLines(TestPeer &lineA, TestPeer &lineB)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!lineB.listen(QHostAddress(QStringLiteral("127.0.0.2"))))
            return false;
        if (lineA.listen(QHostAddress::LocalHost, lineB.port()))
            return true;
        lineB.stopListening();
    }
    return false;
}

} // namespace vlmtest
