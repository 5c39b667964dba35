#pragma once

#include <QString>

class QLabel;

// Names from outside (products, customers, senders) shown in a label of fixed design width: a
// name too long for it is cut with "…" at the width, and the whole name is the label's tool
// tip, so no name can make a label, and with it a dialog, wider than designed. The label's
// width is held at Width as well, whatever its text.
void SetElidedText(QLabel *Label, const QString &Text, int Width);

// Text cut to at most Width pixels of the label's font, "…" at the end when it was cut. Only
// the first characters that could ever fit are measured, so the cost does not grow with the
// text.
QString ElidedText(const QLabel &Label, const QString &Text, int Width);

// A tool tip that shows Text as it stands. Qt renders a tip that looks like markup as rich text,
// which would fetch the pictures an outside name names; such a text is escaped, any other kept.
QString PlainToolTip(const QString &Text);
