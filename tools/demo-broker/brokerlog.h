#pragma once

#include "public/log.h"

#include <QByteArray>
#include <QString>

// The broker's log: every line goes to its log file ("vlm-demo-broker.log" beside the program
// unless --log names another) and, unless Echo is off, also to standard output, so a developer
// running the broker in a terminal sees each request as it comes. Password keys are never
// written. A broker runs for days and logs every request: once the file passes MaxBytes it is
// moved to "<file>.1" (replacing the one before) and a new file begins, so the two never hold
// more than about twice the cap.
class BrokerLog final
{
public:
    static constexpr qint64 DefaultMaxBytes = 8 * 1024 * 1024;

    bool Echo = false;
    QString FileName; // empty: the program's own log file
    qint64 MaxBytes = DefaultMaxBytes;

    void Write(const QByteArray &Line) const;

    template <class... A> void Fmt(const char *Format, const A &...Args) const
    {
        Write(FormatLogText(Format, {LogArg(Args)...}));
    }

private:
    void RotateWhenFull(const QString &File) const;

    // The file's size is looked at every so many lines, not on each one.
    static constexpr int CheckEvery = 256;
    mutable int m_sinceCheck = CheckEvery;
};
