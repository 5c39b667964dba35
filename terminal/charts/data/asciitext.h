#pragma once

#include <QByteArray>

// Comparisons of 8-bit (GBK) texts. Only the ASCII letters fold: the bytes of a Chinese
// character must never be case-folded.
bool SameAsciiText(const QByteArray &a, const QByteArray &b);
