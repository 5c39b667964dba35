/*
 * Takes m_offset as the time itself when pinned, otherwise as a shift.
 */
#include "tools/demo-broker/brokerclock.h"

#include <QDateTime>

qint64 BrokerClock::NowUtc() const
{
    return m_pinned ? m_offset : QDateTime::currentSecsSinceEpoch() + m_offset;
}
