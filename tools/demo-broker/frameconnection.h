#pragma once

#include "terminal/core/net/messagesplitter.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpSocket;

// The server end of one terminal connection. Speaks the message framing of the terminal's
// connections: every message is its body (zlib-packed as an int32 little-endian size and a zlib
// stream when Packed is on) followed by the end mark "SendOK"; there is no length field and no
// escaping. The terminal's keep-alive is the one-byte body "\r", sent unpacked whatever the
// packing; it is counted and otherwise ignored.
//
// Input is bounded: a message that grows past MaxMessageSize without an end mark, or a packed
// body that does not unpack, is logged once and dropped, and the connection is closed. So is
// output: a peer that leaves more than the pending-output cap unread is closed.
class FrameConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameConnection)

public:
    static constexpr qsizetype DefaultMaxMessageSize = 4 * 1024 * 1024;
    // Output that may wait for a peer that does not read; past it the connection is closed.
    static constexpr qint64 DefaultMaxPendingOutput = 8 * 1024 * 1024;
    // Messages handled in one turn of the event loop before other connections get theirs.
    static constexpr int MessagesPerTurn = 64;
    static constexpr qint64 ReadBufferSize = 1024 * 1024;

    // Takes over Socket (re-parented to this object). Id numbers the connections of one server.
    FrameConnection(QTcpSocket *Socket, int Id, bool Packed, QObject *Parent = nullptr);
    ~FrameConnection() override;

    int Id() const { return m_id; }
    QString PeerText() const;
    bool IsOpen() const;

    // Frames (and packs) one body and writes it. False when the connection is closed.
    bool SendMessage(const QByteArray &Body);
    // Closes the connection (after sending what waits); Closed fires once.
    void Close();
    // Closes the connection at once, dropping what waits to be sent; Closed fires once.
    void Abort();

    // Longest message accepted (packed and unpacked).
    void SetMaxMessageSize(qsizetype Max);
    qsizetype MaxMessageSize() const { return m_maxMessage; }

    // One complete message, unpacked.
    std::function<void(FrameConnection *Sender, const QByteArray &Body)> OnMessage;
    // The connection closed (by the peer or by Close); fired once.
    std::function<void(FrameConnection *Sender)> OnClosed;

private:
    enum class SplitResult { NeedMore, Budget, Closed };

    void ReadInput();
    SplitResult SplitMessages(int &Budget);
    void HandleBody(QByteArray Body);
    void NotifyClosed();

    QPointer<QTcpSocket> m_socket;
    int m_id = 0;
    bool m_packed = false;
    bool m_closedNotified = false;
    bool m_reading = false;
    bool m_readQueued = false;
    qint64 m_maxPendingOutput = DefaultMaxPendingOutput;
    qsizetype m_maxMessage = DefaultMaxMessageSize;
    MessageSplitter m_splitter;
};
