/*
 * Collects received bytes in one buffer and cuts them into messages at the end mark. Append adds
 * bytes, Next is called until it returns something other than Message, and Compact then removes
 * what was consumed. UnpackMessageBody is a separate step for packed bodies.
 */
#include "terminal/core/net/messagesplitter.h"

#include "public/streampack.h"

#include <QtEndian>

#include <algorithm>

MessageSplitter::MessageSplitter(QByteArray EndMark, qsizetype MaxMessage)
    : m_endMark(std::move(EndMark))
    , m_maxMessage(MaxMessage)
{
}

void MessageSplitter::SetEndMark(const QByteArray &Mark)
{
    if (Mark.isEmpty() || Mark == m_endMark)
        return;
    m_endMark = Mark;
    // The bytes already passed over were searched for the old mark only.
    m_scanFrom = m_readPos;
}

void MessageSplitter::Append(const QByteArray &Chunk)
{
    m_buffer.append(Chunk);
}

MessageSplitter::Result MessageSplitter::Next(QByteArray &Body)
{
    const qsizetype at = m_buffer.indexOf(m_endMark, m_scanFrom);
    if (at < 0) {
        // The mark may begin in the last bytes: search again from there.
        m_scanFrom = std::max(m_readPos, m_buffer.size() - m_endMark.size() + 1);
        // With 10 bytes buffered and a 6-byte mark the next search starts at 5.
        if (Pending() > m_maxMessage) {
            Clear();
            return Result::Overflow;
        }
        return Result::NeedMore;
    }
    Body = m_buffer.mid(m_readPos, at - m_readPos);
    m_readPos = at + m_endMark.size();
    m_scanFrom = m_readPos;
    return Result::Message;
}

void MessageSplitter::Clear()
{
    m_buffer.clear();
    m_readPos = 0;
    m_scanFrom = 0;
}

void MessageSplitter::Compact()
{
    if (m_readPos == 0)
        return;
    m_buffer.remove(0, m_readPos);
    // The scan position is never before the read position, so it stays at least 0.
    m_scanFrom -= m_readPos;
    m_readPos = 0;
}

bool UnpackMessageBody(QByteArray &Body, qsizetype MaxSize, QString *Why)
{
    constexpr qsizetype SizeField = 4;
    if (Body.size() < SizeField) {
        if (Why)
            *Why = QStringLiteral("%1 bytes, shorter than the size field").arg(Body.size());
        return false;
    }
    // Checked first, so an oversized body is refused without being unpacked.
    const qint32 size = qFromLittleEndian<qint32>(Body.constData());
    if (size < 0 || size > MaxSize) {
        if (Why)
            *Why = QStringLiteral("announces %1 bytes unpacked").arg(size);
        return false;
    }
    return UnpackStream(Body, Why);
}
