#pragma once

#include <QString>
#include <QStringView>

// Text from outside laid out by Qt: a run of characters with no break opportunity makes the
// line breaker try ever longer lines, and its cost grows with the square of the run (a 256 K
// run without a space takes seconds). Views of outside text put a zero-width space into every
// run longer than MaxUnbrokenRun, which costs nothing on the screen and keeps layout linear.
inline constexpr qsizetype MaxUnbrokenRun = 200;
inline constexpr char16_t ZeroWidthSpace = 0x200B;

// Counts the characters since the last break opportunity, one character at a time, for a
// writer that copies text piece by piece (markup with tags and entities between the text).
class TRunBreaker final
{
public:
    explicit TRunBreaker(qsizetype Bound = MaxUnbrokenRun) : m_bound(Bound < 1 ? 1 : Bound) {}

    // Whether a zero-width space goes before C (never between the halves of a surrogate pair).
    // Counts C as written.
    bool BreakBefore(QChar C)
    {
        if (C.isSpace() || C.unicode() == ZeroWidthSpace) {
            m_run = 0;
            return false;
        }
        if (m_run >= m_bound && !C.isLowSurrogate()) {
            m_run = 1;
            return true;
        }
        ++m_run;
        return false;
    }
    // A break opportunity that the writer made itself (a line break, a new paragraph).
    void Reset() { m_run = 0; }

private:
    qsizetype m_bound;
    qsizetype m_run = 0;
};

// Text with a zero-width space in every run longer than Bound; other text unchanged.
QString BreakLongRuns(QStringView Text, qsizetype Bound = MaxUnbrokenRun);
