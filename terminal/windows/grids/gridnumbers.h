#pragma once

#include <QLocale>
#include <QString>

// Number texts for the per-tick path of the grids: exactly the texts of FormatPrice and
// FormatAmount (public/numeric.h), made without the locale's general number formatting, which
// costs about a microsecond a number (a symbol with ten positions writes thirty of them a tick).
//
// The separators come from the default locale and are checked against the formatter when Sync
// finds that the default locale changed (call it once before a batch of numbers); a locale whose numbers they do not reproduce and
// values beyond 2^50 units of the last decimal go through the formatter itself; NaN and infinities
// read as NotANumberText().
class TNumberTexts final
{
public:
    // True when the default locale changed since the last call: texts made before are stale.
    bool Sync();
    // The number of characters the text of a finite figure has, found without making it: what a
    // grid needs to know whether a new figure can be wider than any before.
    int Chars(int Digits, bool BlankZero, bool Grouped, double Value);
    QString Price(int Digits, bool BlankZero, double Value) { return text(Digits, BlankZero, Value, false); }
    QString Amount(int Digits, bool BlankZero, double Value) { return text(Digits, BlankZero, Value, true); }

private:
    QString text(int digits, bool blankZero, double value, bool grouped);
    // The text from the separators, or a null string when the value needs the formatter.
    QString build(int digits, double value, bool grouped) const;
    void refresh(const QLocale &locale);

    QLocale m_locale = QLocale::c();
    bool m_ready = false;
    bool m_usable = false;
    QString m_point;
    QString m_group;
    QString m_minus;
};
