#include "terminal/windows/base/elidedtext.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

#include <algorithm>

namespace {

// No character is narrower than a pixel but marks that combine with the one before: a few per
// pixel are more than any width can show.
constexpr int CharsPerPixel = 4;

} // namespace

QString ElidedText(const QLabel &Label, const QString &Text, int Width)
{
    const int width = std::max(Width, 1);
    QString head = Text;
    const qsizetype keep = qsizetype(width) * CharsPerPixel;
    if (head.size() > keep) {
        head.truncate(keep);
        if (head.back().isHighSurrogate())
            head.chop(1);
        // The cut text is longer than the width, so elidedText ends it with "…" as it would
        // the whole text.
    }
    return QFontMetrics(Label.font()).elidedText(head, Qt::ElideRight, width);
}

void SetElidedText(QLabel *Label, const QString &Text, int Width)
{
    const QString shown = ElidedText(*Label, Text, Width);
    Label->setText(shown);
    Label->setToolTip(shown == Text ? QString() : PlainToolTip(Text));
    Label->setMaximumWidth(std::max(Width, 1) + 2 * Label->margin() + 2 * Label->frameWidth());
}

QString PlainToolTip(const QString &Text)
{
    return Qt::mightBeRichText(Text) ? Qt::convertFromPlainText(Text, Qt::WhiteSpaceNormal) : Text;
}
