#include "public/textbreaks.h"

QString BreakLongRuns(QStringView Text, qsizetype Bound)
{
    TRunBreaker breaker(Bound);
    QString out;
    out.reserve(Text.size() + Text.size() / (Bound < 1 ? 1 : Bound) + 1);
    for (const QChar c : Text) {
        if (breaker.BreakBefore(c))
            out += QChar(ZeroWidthSpace);
        out += c;
    }
    return out;
}
