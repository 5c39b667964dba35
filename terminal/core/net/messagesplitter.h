#pragma once

#include <QByteArray>
#include <QString>

// Cuts a received byte stream into messages at an end mark (no length field, no escaping: a
// message ends at the first end mark). Bounded: the bytes of one unfinished message may not grow
// past MaxMessage.
//
// All state lives in the object, so a caller that re-enters (a handler that drains the same
// socket) simply goes on where the outer call stands. Compact() only once no caller is between
// Next() calls.
class MessageSplitter final
{
public:
    enum class Result { Message, NeedMore, Overflow };

    MessageSplitter(QByteArray EndMark, qsizetype MaxMessage);

    void Append(const QByteArray &Chunk);
    // The next whole message (end mark removed), NeedMore, or Overflow when the unfinished
    // message has passed MaxMessage bytes (the buffer is then cleared).
    Result Next(QByteArray &Body);
    void Clear();
    // Drops the bytes of messages already taken.
    void Compact();
    qsizetype Pending() const { return m_buffer.size() - m_readPos; }

    void SetMaxMessage(qsizetype Max) { m_maxMessage = Max; }
    void SetEndMark(const QByteArray &Mark);

private:
    QByteArray m_endMark;
    qsizetype m_maxMessage;
    QByteArray m_buffer;
    qsizetype m_readPos = 0;  // start of the message being received
    qsizetype m_scanFrom = 0; // where the search for the next end mark goes on
};

// The packed form of a message body: int32 little-endian unpacked size, then a zlib stream.
// Unpacks Body in place; False (with Why) when it is shorter than its size field, announces a
// negative size or one above MaxSize, or does not inflate to exactly the announced size.
bool UnpackMessageBody(QByteArray &Body, qsizetype MaxSize, QString *Why);
