#pragma once

// A small HTTP server of the news tests on 127.0.0.1 (port 0): each request gets the next
// scripted answer (then the default one): a status and body, after a delay; a stall (no answer,
// the connection held open); an early close after part of the body; or a body sent a piece at
// a time. Records the request paths and the connections the client closed.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vlmtest {

class FeedServer final : public QObject
{
public:
    struct Answer
    {
        enum Kind { Reply, Stall, CloseEarly, Drip };
        Kind kind = Reply;
        int status = 200;
        QByteArray body;
        int delayMs = 0;

        static Answer ok(QByteArray body) { return {Reply, 200, std::move(body), 0}; }
        static Answer status_(int status) { return {Reply, status, "error page\n", 0}; }
        static Answer stall() { return {Stall, 0, {}, 0}; }
        static Answer closeEarly(QByteArray body) { return {CloseEarly, 200, std::move(body), 0}; }
        // The body in pieces of 16 bytes, one every Ms milliseconds.
        static Answer drip(QByteArray body, int ms) { return {Drip, 200, std::move(body), ms}; }
    };

    FeedServer() { connect(&m_server, &QTcpServer::newConnection, this, &FeedServer::onNewConnection); }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    void queue(const Answer &a) { m_script.append(a); }
    void setDefault(const Answer &a) { m_default = a; }

    QList<QByteArray> paths; // of every request, in order
    int clientCloses = 0;    // connections the client closed before the server did

private:
    void onNewConnection()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            // Watched as its base: a socket being freed says "disconnected" from the base's
            // destructor, when it is no longer a QTcpSocket.
            QPointer<QAbstractSocket> socket(s);
            auto *buffer = new QByteArray;
            connect(s, &QObject::destroyed, this, [buffer] { delete buffer; });
            connect(s, &QTcpSocket::disconnected, this, [this, socket] {
                if (socket && !socket->property("closedByServer").toBool())
                    ++clientCloses;
                if (socket)
                    socket->deleteLater();
            });
            connect(s, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                if (!socket)
                    return;
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                buffer->remove(0, end + 4);
                paths.append(line.value(1));
                answer(socket, m_script.isEmpty() ? m_default : m_script.takeFirst());
            });
        }
    }

    static QByteArray head(int status, qint64 length)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/rss+xml\r\n"
            + "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    }

    void closeByServer(const QPointer<QAbstractSocket> &socket)
    {
        if (!socket)
            return;
        socket->setProperty("closedByServer", true);
        socket->disconnectFromHost();
    }

    void answer(const QPointer<QAbstractSocket> &socket, const Answer &a)
    {
        switch (a.kind) {
        case Answer::Stall: return;
        case Answer::CloseEarly:
            socket->write(head(a.status, a.body.size() * 4) + a.body);
            closeByServer(socket);
            return;
        case Answer::Drip: {
            socket->write(head(a.status, a.body.size()));
            auto *timer = new QTimer(socket);
            auto offset = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, this, [this, socket, timer, offset, body = a.body] {
                if (!socket)
                    return;
                socket->write(body.mid(*offset, 16));
                *offset += 16;
                if (*offset >= body.size()) {
                    timer->stop();
                    closeByServer(socket);
                }
            });
            timer->start(a.delayMs);
            return;
        }
        case Answer::Reply:
            QTimer::singleShot(a.delayMs, this, [this, socket, a] {
                if (!socket)
                    return;
                socket->write(head(a.status, a.body.size()) + a.body);
                closeByServer(socket);
            });
            return;
        }
    }

    QTcpServer m_server;
    QList<Answer> m_script;
    Answer m_default = Answer::stall();
};

} // namespace vlmtest
