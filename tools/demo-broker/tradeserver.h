#pragma once

#include "tools/demo-broker/frameserver.h"
#include "tools/demo-broker/orderdesk.h"

#include <QHash>
#include <QPointer>

#include <vector>

class AccountBook;
class BrokerAccount;

// The trade port: answers the terminal's requests, one log line each, and sends the pushes
// that follow them (and those of the market's triggers) to every connection of the account.
//
// Every packet is [int32 request id][int16 code][payload]; a reply echoes the id. A request
// that fails is answered with reply 102 carrying the int32 error code, except the order
// requests, whose failures travel in the order result. Only the line test, the login, the
// re-login and the registration are served before a login on the connection; everything else
// asks for the account the connection logged in to.
class TradeServer final : public FrameServer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TradeServer)

public:
    TradeServer(AccountBook &Book, OrderDesk &Desk, const BrokerLog &Log, QObject *Parent = nullptr);

    // Sends pushes to the open connections of their accounts.
    void Deliver(const std::vector<AccountPush> &Pushes);
    // Connections logged in to an account.
    QList<FrameConnection *> ConnectionsOf(const BrokerAccount &Account) const;
    // Handles one message as if it had arrived from Connection (for fuzzing the request
    // handling without a socket).
    void Receive(FrameConnection *Connection, const QByteArray &Body) { MessageReceived(Connection, Body); }

protected:
    void MessageReceived(FrameConnection *Connection, const QByteArray &Body) override;
    void ConnectionClosed(FrameConnection *Connection) override;

private:
    struct Request
    {
        FrameConnection *Connection = nullptr;
        qint32 Id = 0;
        quint16 Code = 0;
        QByteArray Payload;
        BrokerAccount *Account = nullptr; // the connection's account, when logged in
    };

    void Handle(Request &Rq);
    void Reply(const Request &Rq, quint16 Code, const QByteArray &Payload = {});
    void Fail(const Request &Rq, quint16 ErrorCode);
    void Push(FrameConnection *Connection, quint16 Code, const QByteArray &Payload);

    void Login(Request &Rq);
    void Register(const Request &Rq);
    void ChangePassword(const Request &Rq);
    void QueryCustomer(const Request &Rq);
    void QueryCompany(const Request &Rq);
    void QueryCompParams(const Request &Rq);
    void RequestRefresh(const Request &Rq);
    void OrderRequest(const Request &Rq);
    void ListQuery(const Request &Rq);

    // Decodes one record of the payload; False (logged) when it does not decode.
    bool DecodeRecord(const Request &Rq, class TCollectionItemEx &Record);

    AccountBook &m_book;
    OrderDesk &m_desk;
    QHash<FrameConnection *, QByteArray> m_loggedIn; // connection -> account id
};
