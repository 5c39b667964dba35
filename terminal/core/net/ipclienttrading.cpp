/*
 * Sends numbered packets over the base class's message connection and lets a caller wait for the
 * reply to its own packet. A waiting request takes a pool slot, puts an id naming that slot into
 * the packet and keeps the event loop running; DoClientRevData finds the slot by the echoed id and
 * marks it done, which ends the wait. Packets whose id matches no waiting slot go to OnCommand.
 * Handlers may destroy the client, so the reply wait and the OnCommand call are followed by a
 * QPointer check.
 */
#include "terminal/core/net/ipclienttrading.h"

#include "public/log.h"
#include "terminal/core/net/blockingwait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QtEndian>

namespace {

// Request ids: the slot index + 1 in the low 7 bits, a per-transport generation above them. The
// result stays positive and is never 0.
constexpr int SlotBits = 7;
constexpr quint32 SlotMask = (1u << SlotBits) - 1;
// 24 bits, so the shifted generation ends at bit 30 and the sign bit stays clear.
constexpr quint32 GenerationMask = (1u << (31 - SlotBits)) - 1;
static_assert(TIPClientTrading::PoolSize < int(SlotMask));

} // namespace

TIPClientTrading::TIPClientTrading(QObject *Owner) : TIPClientBase(Owner) {}

qint32 TIPClientTrading::NextId(int Index)
{
    m_generation = (m_generation + 1) & GenerationMask;
    // Generation 2 and index 3 give 2 * 128 + 4 = 260. When the generation wraps to 0, index + 1
    // still keeps the id above 0.
    return qint32((m_generation << SlotBits) | quint32(Index + 1));
}

QByteArray TIPClientTrading::BuildPacket(qint32 Id, quint16 Code, const char *Data, int Len) const
{
    QByteArray packet(HeaderSize + std::max(0, Len), Qt::Uninitialized);
    qToLittleEndian<qint32>(Id, packet.data());
    qToLittleEndian<quint16>(Code, packet.data() + 4);
    if (Len > 0)
        memcpy(packet.data() + HeaderSize, Data, size_t(Len));
    return packet;
}

bool TIPClientTrading::Send(quint16 Code, const char *Data, int Len)
{
    if (!Connected())
        SetActive(true);
    if (!Connected())
        return false;
    const QByteArray packet = BuildPacket(0, Code, Data, Len);
    return WriteMessage(packet.constData(), int(packet.size()));
}

bool TIPClientTrading::SendAndWait(quint16 Code, const char *Data, int Len, quint16 &ReplyCode, const char *&ReplyData,
                                   int &ReplyLen)
{
    return Wait(Code, Data, Len, ReplyCode, ReplyData, ReplyLen) == TRequestEnd::Answered;
}

TRequestEnd TIPClientTrading::Wait(quint16 Code, const char *Data, int Len, quint16 &ReplyCode, const char *&ReplyData,
                                   int &ReplyLen)
{
    ReplyCode = 0;
    ReplyLen = 0;
    ReplyData = nullptr;
    if (!Connected())
        SetActive(true);
    if (!Connected())
        return TRequestEnd::NotConnected;

    // Taken only after the connect, because other requests can run while the connect waits and
    // take slots of their own.
    const int index = AllocSlot();
    if (index < 0)
        return TRequestEnd::NoSlot;
    QPointer<TIPClientTrading> self(this);
    TMessageSlot &slot = MessagePool[size_t(index)];
    slot.Busy = true;
    slot.Done = false;
    slot.Id = NextId(index);
    // Whatever happens below, the slot is free again afterwards.
    auto release = qScopeGuard([&] {
        if (self)
            slot.Busy = false;
    });

    // The reply can only come on the connection the request goes out on. It is taken before the
    // write: writing to a connection the server has already reset ends that connection inside
    // the write itself, and the wait must see that.
    const quint64 link = LinkGeneration();
    const QByteArray packet = BuildPacket(slot.Id, Code, Data, Len);
    if (!WriteMessage(packet.constData(), int(packet.size()))) {
        Log(QStringLiteral("Client.SetDataToSend Error"));
        return TRequestEnd::SendFailed;
    }

    BlockingWait wait(Timeout, WaitPassMs);
    // A request made inside a receive handler gets no new read signal until that handler returns,
    // so the wait reads the socket itself.
    wait.addDrain(this, [this] { DrainInput(); });
    // self is tested first: once the client is gone, slot refers to freed memory.
    wait.run([&] { return !self || slot.Done || Abandoned() || LinkGeneration() != link; });
    if (!self || Abandoned())
        return TRequestEnd::Dropped;
    // A reply stored before the connection went down still counts as answered.
    if (!slot.Done)
        return LinkGeneration() != link ? TRequestEnd::Dropped : TRequestEnd::TimedOut;

    // DoClientRevData stores no packet shorter than the header, so these reads stay inside the
    // buffer and ReplyLen is at least 0.
    ReplyCode = qFromLittleEndian<quint16>(slot.Reply.constData() + 4);
    ReplyData = slot.Reply.constData() + HeaderSize;
    ReplyLen = int(slot.Reply.size()) - HeaderSize;
    return TRequestEnd::Answered;
}

bool TIPClientTrading::SendAndWait(quint16 Code, const QByteArray &Data, quint16 &ReplyCode, QByteArray &ReplyData)
{
    return Request(Code, Data, ReplyCode, ReplyData) == TRequestEnd::Answered;
}

TRequestEnd TIPClientTrading::Request(quint16 Code, const QByteArray &Data, quint16 &ReplyCode, QByteArray &ReplyData)
{
    const char *reply = nullptr;
    int len = 0;
    const TRequestEnd end = Wait(Code, Data.constData(), int(Data.size()), ReplyCode, reply, len);
    // Copied because the slot is already free and a later reply in it would replace the buffer.
    ReplyData = end == TRequestEnd::Answered ? QByteArray(reply, len) : QByteArray();
    return end;
}

void TIPClientTrading::ProbeQuietLink()
{
    const QByteArray zeros(PingPayloadSize, '\0');
    const QByteArray packet = BuildPacket(0, PingCode, zeros.constData(), int(zeros.size()));
    WriteMessage(packet.constData(), int(packet.size()));
}

int TIPClientTrading::FindBusySlotByEvent(qint32 Id) const
{
    // Id 260 gives 260 & 127 = 4, so index 3; low bits of 0 give -1 and are refused below.
    const int index = int(quint32(Id) & SlotMask) - 1;
    if (Id <= 0 || index < 0 || index >= PoolSize)
        return -1;
    const TMessageSlot &slot = MessagePool[size_t(index)];
    // The whole id must match: a late reply 132 (generation 1, index 3) is refused while the slot
    // waits for 260.
    return slot.Busy && slot.Id == Id ? index : -1;
}

// Searches after the cursor to the end, then from the start up to (not including) the cursor;
// the slot at the cursor itself is never a candidate.
int TIPClientTrading::AllocSlot()
{
    // Starting behind the slot taken last keeps the next request from overwriting the reply its
    // caller may still be reading.
    for (int i = m_slotCursor + 1; i < PoolSize; ++i) {
        if (!MessagePool[size_t(i)].Busy)
            return m_slotCursor = i;
    }
    for (int i = 0; i < m_slotCursor; ++i) {
        if (!MessagePool[size_t(i)].Busy)
            return m_slotCursor = i;
    }
    Log(QStringLiteral("!!! Error TIPClientTrading Message pool to small"));
    return -1;
}

void TIPClientTrading::DoClientRevData(const char *Data, int Len)
{
    if (Len < HeaderSize) {
        Log(QStringLiteral("TIPClientTrading: dropped a packet of %1 bytes").arg(Len));
        return;
    }
    const qint32 id = qFromLittleEndian<qint32>(Data);
    const int index = id == 0 ? -1 : FindBusySlotByEvent(id);
    if (index >= 0) {
        TMessageSlot &slot = MessagePool[size_t(index)];
        slot.Reply = QByteArray(Data, Len);
        slot.Done = true;
    } else if (OnCommand) {
        QPointer<TIPClientTrading> self(this);
        OnCommand(this, qFromLittleEndian<quint16>(Data + 4), Data + HeaderSize, Len - HeaderSize);
        if (!self)
            return;
    }
    TIPClientBase::DoClientRevData(Data, Len);
}

bool TIPClientTrading::Ping(const QString &Host, int Port, qint64 &Elapsed)
{
    if (Host.isEmpty() || Port == 0)
        return false;
    const QString oldHost = RemoteHost;
    const int oldPort = RemotePort;
    // The address takes effect only at a connect, so a live connection is closed before the new
    // one is set.
    SetActive(false);
    RemoteHost = Host;
    RemotePort = Port;
    SetActive(true);
    if (!Connected())
        return false;

    QPointer<TIPClientTrading> self(this);
    QElapsedTimer clock;
    clock.start();
    const QByteArray zeros(PingPayloadSize, '\0');
    quint16 code = 0;
    const char *reply = nullptr;
    int len = 0;
    const bool answered = SendAndWait(PingCode, zeros.constData(), int(zeros.size()), code, reply, len);
    if (!self)
        return false;
    // Set even when no answer came, so the time is meaningful only with a true result.
    Elapsed = clock.elapsed();
    SetActive(false);
    RemoteHost = oldHost;
    RemotePort = oldPort;
    return answered && code == PingCode;
}
