/*
 * Passes each character to a TRunBreaker and writes the break it asks for ahead of that character.
 * The reverse function strips zero-width spaces only, so line ends added by the cut stay.
 */
#include "public/textbreaks.h"

QString BreakLongRuns(QStringView Text, qsizetype Bound, qsizetype BlockBound)
{
    TRunBreaker breaker(Bound, BlockBound);
    QString out;
    out.reserve(Text.size() + Text.size() / (Bound < 1 ? 1 : Bound) + 1);
    for (const QChar c : Text) {
        switch (breaker.Before(c)) {
        case TRunBreak::Opportunity: out += QChar(ZeroWidthSpace); break;
        case TRunBreak::NewBlock: out += u'\n'; break;
        case TRunBreak::None: break;
        }
        out += c;
    }
    return out;
}

QString WithoutBreakOpportunities(QString Text)
{
    return Text.remove(QChar(ZeroWidthSpace));
}
