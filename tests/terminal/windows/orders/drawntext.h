#pragma once

// Whether a picture of a window shows a text where a widget of the window draws it. The region
// of the widget in the picture is read for ink: pixels that differ clearly from the region's most
// common colour (its background). The ink must be there and span about the width that the
// widget's font gives the text, so a blank label, a text cut short or another text fails.
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vlmtest {

// The columns of a region that hold ink; Left > Right when there is none.
struct TInkSpan
{
    int Left = 0;
    int Right = -1;
    int Width() const { return Right >= Left ? Right - Left + 1 : 0; }
};

inline TInkSpan InkIn(const QImage &picture, const QRect &region)
{
    const QImage part = picture.copy(region).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            ++counts[part.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const auto isInk = [background](QRgb c) {
        return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background))
            + std::abs(qBlue(c) - qBlue(background))
            > 96;
    };
    TInkSpan span{part.width(), -1};
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            if (isInk(part.pixel(x, y))) {
                span.Left = std::min(span.Left, x);
                span.Right = std::max(span.Right, x);
            }
        }
    }
    return span;
}

// Expects Picture (of Window, at one device pixel a pixel) to show Text in Part: the widget's
// contents (Inset pixels in from each side, to leave out a field's frame) hold ink about as wide
// as Text drawn in the widget's font.
inline void ExpectTextDrawn(const QImage &Picture, const QWidget *Window, const QWidget *Part, const QString &Text,
                            int Inset = 0)
{
    ASSERT_NE(Part, nullptr);
    SCOPED_TRACE(Part->objectName().toStdString() + ": " + Text.toStdString());
    if (const auto *label = qobject_cast<const QLabel *>(Part)) {
        EXPECT_EQ(label->text(), Text);
    } else if (const auto *field = qobject_cast<const QLineEdit *>(Part)) {
        EXPECT_EQ(field->text(), Text);
    }
    ASSERT_TRUE(Part->isVisibleTo(Window));
    QRect region = Part->contentsRect().adjusted(Inset, Inset, -Inset, -Inset);
    region.moveTopLeft(Part->mapTo(Window, region.topLeft()));
    ASSERT_TRUE(Picture.rect().contains(region));
    const TInkSpan ink = InkIn(Picture, region);
    // The widest line, without the spaces that draw nothing at its ends.
    int expected = 0;
    for (const QString &line : Text.split(QLatin1Char('\n')))
        expected = std::max(expected, QFontMetrics(Part->font()).horizontalAdvance(line.trimmed()));
    EXPECT_GT(ink.Width(), 0) << "nothing drawn";
    EXPECT_NEAR(ink.Width(), expected, std::max(4, expected / 5)) << "ink from " << ink.Left << " to " << ink.Right;
}

} // namespace vlmtest
