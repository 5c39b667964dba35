// The value-axis strips keep their fixed width, so a value label too wide for its strip is
// written in a smaller font, and one that still does not fit shows a mark: no label ever runs
// off the picture or into the plot with a part of its number.
#include "panefixture.h"

#include "terminal/charts/canvas/striplabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace PaneFixture;

namespace {

constexpr int W = 400;
constexpr int H = 300;
constexpr int Strip = 55;
constexpr int NormalPoints = 8;

// Sixty bars whose closes fall from top to bottom and climb back, so that the top of the axis,
// the last close and the cross-hair all show figures of that size.
void AddPrices(TGS &gs, double bottom, double top)
{
    std::vector<double> date(60, 20240101), time(60, 930), close(60);
    for (int b = 0; b < 60; ++b) {
        const double f = b < 30 ? b / 29.0 : (59 - b) / 29.0;
        close[size_t(b)] = top - (top - bottom) * f;
    }
    gs.AddValues("date", date.data(), 60);
    gs.AddValues("time", time.data(), 60);
    for (const char *name : {"open", "high", "low", "close"})
        gs.AddValues(name, close.data(), 60);
}

bool IsMark(const QString &text)
{
    return !text.isEmpty() && text.count(u'#') == text.size();
}

struct Side
{
    const char *name;
    bool left;
};

// The strip texts (axis values, scale mark, last close, cross-hair value) in drawing order.
std::vector<CanvasOp> StripTexts(const RecordingCanvas &canvas, const Side &side)
{
    std::vector<CanvasOp> out;
    for (const CanvasOp *op : Texts(canvas)) {
        if (side.left ? op->X1 < Strip : op->X1 >= W - Strip)
            out.push_back(*op);
    }
    return out;
}

} // namespace

namespace {

// The cross-hair's value gives up decimals (rounded, not cut) where even the smallest font has
// no room for all of them, before it would give way to the mark.
bool SameFigureShorter(const QString &shown, const QString &whole)
{
    bool okShown = false;
    bool okWhole = false;
    const double a = shown.toDouble(&okShown);
    const double b = whole.toDouble(&okWhole);
    const qsizetype dot = shown.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(shown.size() - dot - 1);
    return okShown && okWhole && shown.size() < whole.size()
        && std::fabs(a - b) <= 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
}

} // namespace

TEST(StripLabels, EveryValueLabelStaysWholeInsideItsStrip)
{
    struct Figure
    {
        double value;
        int digits;
    };
    const Figure figures[] = {
        {-0.000012, 6}, {-12345.678, 3}, {1.08456, 5}, {2027.97, 2}, {-12345678.91, 2},
    };
    const Side sides[] = {{"left strip", true}, {"right strip", false}};
    bool sawSmallerFont = false;
    bool sawMark = false;
    for (const Figure &f : figures) {
        for (const Side &side : sides) {
            // 6 pixels a character is the usual font; 12 a font so wide that long figures
            // cannot fit even at the smallest size.
            for (const int charWidth : {6, 12}) {
                SCOPED_TRACE(testing::Message() << f.value << ", " << side.name << ", " << charWidth << " px");
                TGS gs;
                AddPrices(gs, f.value - std::abs(f.value) / 1000 - 0.000001, f.value);
                gs.Display().MainPane = true;
                gs.Display().ValueDigits = f.digits;
                gs.Display().ShowCursor = true;
                gs.SetDisplay(true, false, side.left, !side.left);

                auto draw = [&](int width) {
                    RecordingCanvas canvas(W, H);
                    canvas.WidthFollowsFontSize = true;
                    canvas.CharWidth = width;
                    canvas.Brush = {0x000000, BrushStyle::Solid};
                    PanePainter(gs).DrawPane(canvas, 0, 5.0, 100, 150);
                    return StripTexts(canvas, side);
                };
                // With one pixel a character every text fits: the texts the strip should show.
                const std::vector<CanvasOp> whole = draw(1);
                const std::vector<CanvasOp> drawn = draw(charWidth);
                ASSERT_GE(whole.size(), 4u); // axis values, last close, cross-hair value
                ASSERT_EQ(drawn.size(), whole.size());
                for (size_t i = 0; i < drawn.size(); ++i) {
                    const CanvasOp &op = drawn[i];
                    const QString &text = whole[i].Text;
                    SCOPED_TRACE(text.toStdString());
                    EXPECT_GE(op.X1, 0);
                    EXPECT_LE(op.X2, W);
                    EXPECT_GE(op.Y1, 0);
                    EXPECT_LE(op.Y2, H);
                    EXPECT_TRUE(side.left ? op.X2 <= Strip : op.X1 >= W - Strip) << op.X1 << ".." << op.X2;
                    EXPECT_TRUE(op.Text == text || IsMark(op.Text) || SameFigureShorter(op.Text, text))
                        << op.Text.toStdString();
                    EXPECT_GE(op.Font.Size, StripLabelMinPoints);
                    // Either strip has room for a text 45 pixels wide.
                    const int normalWidth = (charWidth * int(text.size()) * NormalPoints + 7) / 8;
                    const int smallestWidth = (charWidth * int(text.size()) * StripLabelMinPoints + 7) / 8;
                    if (normalWidth <= 45) {
                        EXPECT_EQ(op.Font.Size, NormalPoints);
                        EXPECT_EQ(op.Text, text);
                    }
                    if (smallestWidth <= 45) {
                        EXPECT_EQ(op.Text, text);
                    }
                    sawSmallerFont |= op.Text == text && op.Font.Size < NormalPoints;
                    sawMark |= IsMark(op.Text);
                }
            }
        }
    }
    // The table holds figures of each kind: one that fits, one that needs a smaller font, one
    // that needs the mark.
    EXPECT_TRUE(sawSmallerFont);
    EXPECT_TRUE(sawMark);
}
