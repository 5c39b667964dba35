#pragma once

#include "public/log.h"

#include <QByteArray>

// The broker's log: every line goes to the program log (Log, "vlm-demo-broker.log" beside the
// program) and, unless Echo is off, also to standard output, so a developer running the
// broker in a terminal sees each request as it comes. Password keys are never written.
class BrokerLog final
{
public:
    bool Echo = false;

    void Write(const QByteArray &Line) const;

    template <class... A>
    void Fmt(const char *Format, const A &...Args) const
    {
        Write(FormatLogText(Format, {LogArg(Args)...}));
    }
};
