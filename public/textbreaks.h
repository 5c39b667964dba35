#pragma once

#include <QString>
#include <QStringView>

// Text from outside laid out by Qt: a run of characters with no break opportunity makes the
// line breaker try ever longer lines, and its cost grows with the square of the run (a 256 K
// run without a space takes seconds). Views of outside text put a zero-width space into every
// run longer than MaxUnbrokenRun, which costs nothing on the screen and keeps layout linear.
// The bound lies under the width of one line of the narrowest view, so the line breaker never
// looks back further than one line.
inline constexpr qsizetype MaxUnbrokenRun = 200;
inline constexpr char16_t ZeroWidthSpace = 0x200B;

// Linear is still too slow for a run of a quarter of a million characters (about half a
// microsecond a character): the views lay text out a paragraph at a time, the visible ones
// first, so a run without a space longer than MaxRunInOneBlock (no word of any language) is cut
// into paragraphs of that length. Text with spaces, and Chinese or Japanese text, is never cut.
inline constexpr qsizetype MaxRunInOneBlock = 4096;

enum class TRunBreak {
    None,
    Opportunity, // a zero-width space goes before the character
    NewBlock     // the text goes on in a new paragraph
};

// Counts the characters since the last break opportunity and since the last space, one
// character at a time, for a writer that copies text piece by piece (markup with tags and
// entities between the text).
class TRunBreaker final
{
public:
    explicit TRunBreaker(qsizetype Bound = MaxUnbrokenRun, qsizetype BlockBound = MaxRunInOneBlock)
        : m_bound(Bound < 1 ? 1 : Bound)
        , m_blockBound(BlockBound < m_bound ? m_bound : BlockBound)
    {
    }

    // What goes before C (never anything between the halves of a surrogate pair). Counts C as
    // written.
    TRunBreak Before(QChar C)
    {
        if (C.isSpace() || BreaksAnywhere(C)) {
            Reset();
            return TRunBreak::None;
        }
        if (C.isLowSurrogate()) {
            ++m_run;
            ++m_block;
            return TRunBreak::None;
        }
        if (m_block >= m_blockBound) {
            m_run = m_block = 1;
            return TRunBreak::NewBlock;
        }
        if (C.unicode() == ZeroWidthSpace) {
            m_run = 0;
            ++m_block;
            return TRunBreak::None;
        }
        ++m_block;
        if (m_run >= m_bound) {
            m_run = 1;
            return TRunBreak::Opportunity;
        }
        ++m_run;
        return TRunBreak::None;
    }
    // A break that the writer made itself (a line break, a new paragraph).
    void Reset() { m_run = m_block = 0; }

    // Chinese and Japanese script: a line may end after any such character, so a text of them
    // is no unbroken run, however long its paragraph; it is neither broken nor cut.
    static bool BreaksAnywhere(QChar C)
    {
        const QChar::Script script = C.script();
        return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana
            || script == QChar::Script_Bopomofo;
    }

private:
    qsizetype m_bound;
    qsizetype m_blockBound;
    qsizetype m_run = 0;
    qsizetype m_block = 0;
};

// Plain text with a zero-width space in every run longer than Bound and a line end in every run
// without a space longer than BlockBound; other text unchanged.
QString BreakLongRuns(QStringView Text, qsizetype Bound = MaxUnbrokenRun, qsizetype BlockBound = MaxRunInOneBlock);

// Text copied from a view of outside text: without the zero-width spaces, so that a copied
// address or number is the one that was sent.
QString WithoutBreakOpportunities(QString Text);
