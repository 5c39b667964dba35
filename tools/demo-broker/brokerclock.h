#pragma once

#include <QtGlobal>

// The broker's clock. The server clock is UTC shifted by the server's time zone (the
// "ServerTimeZone" parameter); record dates are date-and-time values of the server clock (days
// since 30 December 1899), tick and bar times Unix seconds of it. Tests move the clock with
// Advance instead of waiting.
class BrokerClock final
{
public:
    explicit BrokerClock(int TimeZoneHours = 0) : m_timeZoneHours(TimeZoneHours) {}

    int TimeZoneHours() const { return m_timeZoneHours; }
    qint64 NowUtc() const;
    qint64 ServerNowUnix() const { return NowUtc() + qint64(m_timeZoneHours) * 3600; }
    double ServerNowDateTime() const { return ToDateTime(ServerNowUnix()); }
    void Advance(qint64 Seconds) { m_offset += Seconds; }
    // Stops the clock at a UTC time (tests); Advance still moves it.
    void Pin(qint64 Utc)
    {
        m_pinned = true;
        m_offset = Utc;
    }

    static double ToDateTime(qint64 Unix) { return double(Unix) / 86400.0 + 25569.0; }

private:
    int m_timeZoneHours;
    qint64 m_offset = 0;
    bool m_pinned = false;
};
