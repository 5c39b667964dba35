#include "tools/demo-broker/brokerlog.h"

#include <cstdio>

void BrokerLog::Write(const QByteArray &Line) const
{
    Log(Line);
    if (Echo) {
        std::fwrite(Line.constData(), 1, size_t(Line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}
