#pragma once

#include "terminal/core/net/ipclient.h"

#include <QByteArray>

#include <array>
#include <functional>

class TIPClientTrading;

// Receives every packet that is not the reply to a waiting request: Data is the payload after
// the 6-byte header, Len excludes the header.
using TCommandEvent = std::function<void(TIPClientTrading *Sender, quint16 Code, const char *Data, int Len)>;

// One waiting request. Id is the request id on the wire: never 0, and new for every request that
// uses the slot, so a reply that comes after its request gave up is never taken for the reply of
// a later request in the same slot.
struct TMessageSlot
{
    qint32 Id = 0;
    bool Busy = false;
    bool Done = false;
    QByteArray Reply; // the whole reply packet: id, code, payload
};

// How a request that waits for its reply ended.
enum class TRequestEnd {
    Answered,     // the reply is there
    NotConnected, // no connection, and none could be made: nothing was sent
    NoSlot,       // all waiting slots are taken: nothing was sent
    SendFailed,   // the socket refused the bytes
    TimedOut,     // the connection stayed up, but no reply came within Timeout
    Dropped,      // the connection went down while the request waited: it was sent, and the
                  // server may have carried it out; its reply will never come
};

// The trade connection. Every packet is [int32 request id][int16 code][payload], framed and
// packed like any message of TIPClientBase. Requests that wait for their reply take one of 100
// slots; replies are matched to their slot by the echoed id, everything else goes to OnCommand.
class TIPClientTrading final : public TIPClientBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TIPClientTrading)

public:
    static constexpr int PoolSize = 100;
    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr quint16 PingCode = 0xFFFF;
    static constexpr int PingPayloadSize = 1024;
    static constexpr int HeaderSize = 6;

    explicit TIPClientTrading(QObject *Owner = nullptr);

    // Fire and forget (request id 0). Connects first when needed; false when still not connected
    // or the send failed.
    bool Send(quint16 Code, const char *Data, int Len);
    // Sends a request and waits for its reply at most Timeout ms, keeping the event loop running.
    // On success ReplyData points at the payload inside the slot's reply buffer; it stays valid
    // until a later reply is stored in that same slot.
    bool SendAndWait(quint16 Code, const char *Data, int Len, quint16 &ReplyCode, const char *&ReplyData,
                     int &ReplyLen);
    // The same with the reply payload copied out.
    bool SendAndWait(quint16 Code, const QByteArray &Data, quint16 &ReplyCode, QByteArray &ReplyData);
    // SendAndWait that says how the request ended. A wait ends at once when the connection it
    // was sent on goes down (Dropped), not at the end of Timeout.
    TRequestEnd Request(quint16 Code, const QByteArray &Data, quint16 &ReplyCode, QByteArray &ReplyData);
    // The line test: connects to Host:Port, sends one ping and expects the ping code back.
    // Elapsed is the milliseconds of the exchange (not the connect). Restores host and port.
    bool Ping(const QString &Host, int Port, qint64 &Elapsed);

    int FindBusySlotByEvent(qint32 Id) const;
    int AllocSlot();

    const TMessageSlot &Slot(int Index) const { return MessagePool[size_t(Index)]; }
    int SlotCursor() const { return m_slotCursor; }

    int Timeout = DefaultTimeoutMs;
    TCommandEvent OnCommand;

    void DoClientRevData(const char *Data, int Len) override;

protected:
    // A quiet trade connection is asked for a ping answer (request id 0: the answer arrives
    // as a push and is ignored), so that a live server always has something to send.
    void ProbeQuietLink() override;

private:
    TRequestEnd Wait(quint16 Code, const char *Data, int Len, quint16 &ReplyCode, const char *&ReplyData,
                     int &ReplyLen);
    QByteArray BuildPacket(qint32 Id, quint16 Code, const char *Data, int Len) const;
    qint32 NextId(int Index);

    std::array<TMessageSlot, PoolSize> MessagePool;
    int m_slotCursor = 0;
    quint32 m_generation = 0;
};
