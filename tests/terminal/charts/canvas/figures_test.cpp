// Every figure a pane shows reads as the value it stands for: legends from the series' own
// magnitude (at least four significant digits, the product's decimals on the price scale),
// value axes at round steps with "0" on the zero line, price marks with the product's decimals.
// The indicators are the shipped programs, run by the engine over made-up bars of a product.
#include "panefixture.h"

#include "terminal/charts/canvas/axisformat.h"
#include "terminal/charts/canvas/panepainter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace PaneFixture;

namespace {

constexpr int W = 600;
constexpr int Right = W - 55;
constexpr int Bars = 100;
constexpr CanvasColor CandleMark = 0xFFFF00;
constexpr CanvasColor PeakFont = 0x0080FF;
constexpr CanvasColor TroughFont = 0x008000;

const char *const Macd = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);\r\nDEA:EMA(DIF,9);\r\nMACD:=(DIF-DEA)*2;\r\n"
                         "COLORSTICK(MACD,COLORRED,COLORCYAN);\r\n";
const char *const Boll =
    "DRAWK:=TRUE;\r\nBOLL:MA(CLOSE,20);\r\nUB:BOLL+2*STD(CLOSE,21);\r\nLB:BOLL-2*STD(CLOSE,21);\r\n";
const char *const Mtm = "MTM:CLOSE-REF(CLOSE,12);\r\nMTMMA:MA(MTM,6);\r\n";
const char *const Ma = "MA5:MA(CLOSE,5);\r\nMA10:MA(CLOSE,10);\r\n";

// Hourly bars of a product quoted with digits decimals: a wave of the given amplitude around
// base, every price rounded to the product's decimals.
void AddProductBars(TGS &gs, double base, double amplitude, int digits)
{
    const double unit = std::pow(10.0, -digits);
    auto quote = [unit](double v) { return std::round(v / unit) * unit; };
    std::vector<double> date, time, open, high, low, close, vol;
    double previous = quote(base);
    for (int b = 0; b < Bars; ++b) {
        date.push_back(20240102 + b / 24);
        time.push_back((b % 24) * 100);
        const double c = quote(base + amplitude * std::sin(b / 9.0) + amplitude * 0.3 * std::sin(b / 2.3));
        open.push_back(previous);
        close.push_back(c);
        high.push_back(std::max(previous, c) + quote(amplitude * 0.07));
        low.push_back(std::min(previous, c) - quote(amplitude * 0.05));
        vol.push_back(1000000 + 337 * ((b * 7919) % 1000));
        previous = c;
    }
    // The extremes and the last close end in a zero, which a mark must keep (1.0680, not 1.068).
    const double ten = 10 * unit;
    auto highest = std::max_element(high.begin(), high.end());
    *highest = std::ceil(*highest / ten - 1e-9) * ten;
    auto lowest = std::min_element(low.begin(), low.end());
    *lowest = std::floor(*lowest / ten + 1e-9) * ten;
    close.back() = std::round(close.back() / ten) * ten;
    high.back() = std::max(high.back(), close.back());
    low.back() = std::min(low.back(), close.back());
    gs.AddValues("date", date.data(), Bars);
    gs.AddValues("time", time.data(), Bars);
    gs.AddValues("open", open.data(), Bars);
    gs.AddValues("high", high.data(), Bars);
    gs.AddValues("low", low.data(), Bars);
    gs.AddValues("close", close.data(), Bars);
    gs.AddValues("vol", vol.data(), Bars);
}

struct Case
{
    const char *Name;
    double Base, Amplitude;
    int Digits;       // the product's decimals
    const char *Code; // the pane's program; nullptr: a line of the volumes
    bool Main;        // the price pane (else a pane of its own)
    bool PriceScale;  // its series are prices
    double Magnitude; // about the size of the pane's series (checked, so the case tests what it says)
    int Height = 0;   // of the picture; 0: 400 for the price pane, 220 for another
};

// What a drawn pane shows, by kind of text.
struct Figures
{
    std::map<std::string, QString> Legend; // name: value text
    std::vector<const CanvasOp *> AxisLabels;
    std::vector<QString> CandleMarks, PeakMarks;
    QString LastClose;
    int ZeroLine = -1; // row of the zero line of a colour stick record
};

Figures Read(const RecordingCanvas &canvas)
{
    Figures f;
    for (const CanvasOp &op : canvas.Ops()) {
        if (op.Kind == CanvasOpKind::Line && op.X1 == 0 && op.X2 == Right && op.Y1 == op.Y2 && op.Pen.Color == 0xFFFFFF)
            f.ZeroLine = op.Y1;
        if (op.Kind != CanvasOpKind::Text)
            continue;
        const qsizetype colon = op.Text.indexOf(QLatin1Char(':'));
        if (op.Y1 == 2 && colon > 0)
            f.Legend[op.Text.left(colon).toLower().toStdString()] = op.Text.mid(colon + 1);
        else if (op.X1 == Right + 6 && op.Font.Color == CanvasColor(clBtnFace))
            f.AxisLabels.push_back(&op);
        else if (op.X1 == Right + 6 && op.Font.Color == 0x000000)
            f.LastClose = op.Text;
        else if (op.Font.Color == CandleMark)
            f.CandleMarks.push_back(op.Text);
        else if (op.Font.Color == PeakFont || op.Font.Color == TroughFont)
            f.PeakMarks.push_back(op.Text);
    }
    return f;
}

int DecimalsOf(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

int SignificantDigits(const QString &text)
{
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return int(digits.size());
}

// The legend of one series: the value at the last bar, to at least 4 significant digits and
// with the product's decimals on the price scale.
void ExpectLegend(const Figures &f, TGS &gs, const std::string &name, const Case &c)
{
    SCOPED_TRACE(name);
    const auto it = f.Legend.find(name);
    ASSERT_NE(it, f.Legend.end()) << "no legend";
    const QString &text = it->second;
    const double value = gs.GetSeries(name)->Value(Bars - 1);
    const int decimals = DecimalsOf(text);
    bool ok = false;
    const double shown = text.toDouble(&ok);
    ASSERT_TRUE(ok) << text.toStdString();
    EXPECT_LE(std::fabs(shown - value), 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9))
        << text.toStdString() << " for " << value;
    EXPECT_GE(SignificantDigits(text), 4) << text.toStdString() << " for " << value;
    EXPECT_EQ(text, FigureText(value, 0, c.PriceScale ? c.Digits : 0)) << "from its own magnitude";
    if (c.PriceScale) {
        EXPECT_EQ(decimals, std::max(c.Digits, 3 - int(std::floor(std::log10(std::fabs(value))))))
            << text.toStdString();
    }
    double largest = 0;
    for (int b = 30; b < Bars; ++b)
        largest = std::max(largest, std::fabs(gs.GetSeries(name)->Value(b)));
    EXPECT_GT(largest, c.Magnitude / 20) << "the case's series is of another size";
    EXPECT_LT(largest, c.Magnitude * 20) << "the case's series is of another size";
}

// Axis labels: a round step apart (1, 2 or 5 x 10^n), each at its own row, never overlapping,
// with the step's decimals (the product's on the price scale), and "0" on the zero row.
void ExpectRoundAxis(const Figures &f, const TGS &gs, const Case &c, int height)
{
    std::vector<const CanvasOp *> labels = f.AxisLabels;
    std::sort(labels.begin(), labels.end(), [](auto *a, auto *b) { return a->Y1 < b->Y1; });
    ASSERT_GE(labels.size(), 2u);
    std::vector<double> values;
    for (const CanvasOp *op : labels)
        values.push_back(op->Text.toDouble());
    const double step = values[0] - values[1];
    ASSERT_GT(step, 0) << labels[0]->Text.toStdString() << " " << labels[1]->Text.toStdString();
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6)
        << "step " << step;
    const int decimals = std::max(StepDecimals(step), c.PriceScale ? c.Digits : 0);
    const double min = gs.Layout().ValueMin;
    const double max = gs.Layout().ValueMax;
    const int top = 14;    // title line
    const int bottom = 18; // date axis
    const double k = (height - top - bottom) / (max - min);
    bool zero = false;
    for (size_t i = 0; i < labels.size(); ++i) {
        const QString &text = labels[i]->Text;
        SCOPED_TRACE(text.toStdString());
        if (i > 0) {
            EXPECT_NEAR(values[i - 1] - values[i], step, step * 1e-6);
            EXPECT_GE(labels[i]->Y1 - labels[i - 1]->Y1, 12) << "labels overlap";
        }
        EXPECT_NEAR(values[i] / step, std::round(values[i] / step), 1e-6) << "not a multiple of the step";
        EXPECT_GE(values[i], min - step * 1e-6);
        EXPECT_LE(values[i], max + step * 1e-6);
        const int row = labels[i]->Y1 + 6;
        EXPECT_NEAR(row, top + (max - values[i]) * k, 1.5) << "label away from its value's row";
        if (values[i] == 0) {
            zero = true;
            EXPECT_EQ(text, QStringLiteral("0"));
            if (f.ZeroLine >= 0) {
                EXPECT_EQ(row, f.ZeroLine) << "the 0 label off the zero line";
            }
        } else {
            EXPECT_EQ(DecimalsOf(text), decimals);
        }
    }
    EXPECT_EQ(zero, min <= 0 && max >= 0) << "range " << min << " .. " << max;
}

} // namespace

TEST(PaneFigures, LegendsAxesAndMarksReadTheirValues)
{
    const Case cases[] = {
        {"EURUSD price pane with MA", 1.0712, 0.0125, 4, Ma, true, true, 1},
        {"gold price pane with MA", 2020.5, 14.0, 2, Ma, true, true, 2000},
        // A range so narrow that the axis shows more decimals than the product has.
        {"quiet EURUSD price pane", 1.0712, 0.0001, 4, Ma, true, true, 1, 1000},
        {"USDJPY (3) price pane with MA", 150.21, 0.8, 3, Ma, true, true, 150},
        {"USDJPY (2) price pane with MA", 150.21, 0.8, 2, Ma, true, true, 150},
        {"EURUSD MACD", 1.0712, 0.0125, 4, Macd, false, false, 1e-3},
        {"quiet EURUSD MACD", 1.0712, 0.00015, 5, Macd, false, false, 1e-5},
        {"EURUSD BOLL in a pane", 1.0712, 0.0125, 4, Boll, false, true, 1},
        {"EURUSD MTM", 1.0712, 0.0125, 4, Mtm, false, false, 1e-2},
        {"EURUSD MA in a pane", 1.0712, 0.0125, 4, Ma, false, true, 1},
        {"gold volume", 2020.5, 14.0, 2, nullptr, false, false, 1e6},
        // Short panes, as four panes leave them: still two labels or more.
        {"EURUSD BOLL in a short pane", 1.0712, 0.0125, 4, Boll, false, true, 1, 125},
        {"EURUSD MTM in a short pane", 1.0712, 0.0125, 4, Mtm, false, false, 1e-2, 125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TGS gs;
        AddProductBars(gs, c.Base, c.Amplitude, c.Digits);
        gs.Display().ValueDigits = c.Digits;
        std::vector<std::string> names;
        if (c.Code) {
            ASSERT_TRUE(gs.Compile(c.Code)) << gs.ErrorText();
            gs.Run();
            for (const char *n : {"ma5", "ma10", "dif", "dea", "macd", "boll", "ub", "lb", "mtm", "mtmma"})
                if (gs.GetSeries(n))
                    names.push_back(n);
        } else {
            gs.AddOutput("syline=vol::colorwhite");
            names.push_back("vol");
        }
        ASSERT_FALSE(names.empty());
        if (c.Main)
            MainPane(gs);
        else
            gs.SetDisplay(true, true, false, true);
        gs.Display().ShowHighLow = true;
        const int height = c.Height > 0 ? c.Height : c.Main ? 400 : 220;
        RecordingCanvas canvas(W, height);
        canvas.Brush = {0x000000, BrushStyle::Solid};
        PanePainter(gs).DrawPane(canvas, 0, 5.0, -1, -1);
        const Figures f = Read(canvas);

        for (const std::string &name : names)
            ExpectLegend(f, gs, name, c);
        ExpectRoundAxis(f, gs, c, height);

        const bool bars = c.Main || gs.DrawK() == 1;
        if (bars) {
            // The highest high and lowest low of the bars drawn, with the product's decimals.
            const Tbian *high = gs.FindSeries("high");
            const Tbian *low = gs.FindSeries("low");
            double h = high->Value(0);
            double l = low->Value(0);
            for (int b = 0; b < Bars; ++b) {
                h = std::max(h, high->Value(b));
                l = std::min(l, low->Value(b));
            }
            EXPECT_EQ(f.CandleMarks, (std::vector<QString>{FixedText(h, c.Digits), FixedText(l, c.Digits)}));
            ASSERT_FALSE(f.PeakMarks.empty());
            for (const QString &mark : f.PeakMarks)
                EXPECT_EQ(DecimalsOf(mark), c.Digits) << mark.toStdString();
        } else {
            EXPECT_TRUE(f.CandleMarks.empty());
        }
        if (c.Main) {
            EXPECT_EQ(f.LastClose, FixedText(gs.FindSeries("close")->Value(Bars - 1), c.Digits));
        }
    }
}

TEST(PaneFigures, FigureTextsFromTheirOwnMagnitude)
{
    struct Row
    {
        double value, range;
        int product;
        const char *text;
    };
    const Row rows[] = {
        {0.00281, 0.006, 0, "0.002810"},   // a MACD on a 4-decimal pair: not 0.00
        {-0.00147, 0.006, 0, "-0.001470"}, // keeps its sign
        {1.068, 0.05, 4, "1.0680"},        // the product's trailing zero
        {1.05237, 0.05, 4, "1.0524"},      // the product's decimals where they are more
        {1.05237, 0.05, 2, "1.052"},       // four significant digits where they are more
        {2027.97, 30, 2, "2027.97"},        {150.4563, 1, 3, "150.456"},
        {1234567.0, 5e5, 0, "1234567"},     {0.0000123456, 0.0001, 0, "0.00001235"},
        {3e-12, 0.006, 0, "0.0000000000"},  // nothing next to the range: as short as a 6e-7 figure
        {-3e-12, 0.006, 0, "0.0000000000"}, // and not "-0"
        {6.1e-7, 0.006, 0, "0.0000006100"}, // 1e-4 of the range still reads as itself
        {std::nan(""), 0.006, 2, "nan"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(FigureText(r.value, r.range, r.product), QString::fromLatin1(r.text))
            << r.value << " " << r.range << " " << r.product;
    }

    // 1, 2 or 5 x 10^n, never finer than the span asks for.
    EXPECT_DOUBLE_EQ(RoundAxisStep(0.006, 5), 0.002);
    EXPECT_DOUBLE_EQ(RoundAxisStep(0.0031, 5), 0.001);
    EXPECT_DOUBLE_EQ(RoundAxisStep(0.3, 3), 0.1);
    EXPECT_DOUBLE_EQ(RoundAxisStep(21, 4), 10);
    EXPECT_DOUBLE_EQ(RoundAxisStep(9.5e5, 2), 5e5);
    EXPECT_DOUBLE_EQ(RoundAxisStep(-4, 2), 2);
    EXPECT_EQ(RoundAxisStep(0, 5), 0);
    EXPECT_EQ(RoundAxisStep(1, 0), 0);
    EXPECT_EQ(RoundAxisStep(HUGE_VAL, 3), 0);
    // A short pane: the step for 35 rows would leave "0" alone; one for a line and a gap does not.
    EXPECT_DOUBLE_EQ(PanePainter::AxisLabelStep(-0.0033, 0.0033, 95, 14), 0.002);
    EXPECT_DOUBLE_EQ(PanePainter::AxisLabelStep(-0.0033, 0.0033, 300, 14), 0.001);
    EXPECT_DOUBLE_EQ(PanePainter::AxisLabelStep(1.0791, 1.0812, 95, 14), 0.001);
    // The coarsest step that shows two labels, not the finest that fits: 0.01, not 0.005.
    EXPECT_DOUBLE_EQ(PanePainter::AxisLabelStep(1.0686, 1.0905, 95, 14), 0.01);
    // Too short for two labels a line apart: the one label stays.
    EXPECT_DOUBLE_EQ(PanePainter::AxisLabelStep(-0.0033, 0.0033, 30, 14), 0.005);
    EXPECT_EQ(StepDecimals(0.002), 3);
    EXPECT_EQ(StepDecimals(0.5), 1);
    EXPECT_EQ(StepDecimals(20), 0);
    EXPECT_EQ(StepDecimals(1e-5), 5);
}
