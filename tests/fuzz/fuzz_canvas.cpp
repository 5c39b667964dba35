// libs: vlm_canvas
// Draws a pane from arbitrary bar values, output records, drawing objects, display switches,
// picture size, first bar, spacing and cursor: nothing a formula or a saved chart can hold may
// crash the drawing, hang it or write outside the picture.
#include "terminal/charts/canvas/imagecanvas.h"
#include "terminal/charts/canvas/panepainter.h"
#include "terminal/charts/formula/gs.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Hands out the input piece by piece. When fewer bytes remain than a type needs, Take returns zero
// and leaves the position alone: with three bytes left a double reads as 0.0, and a following
// uint8_t still gets the first of the three.
class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    template <class T> T Take()
    {
        T v{};
        if (m_pos + sizeof(T) <= m_size) {
            // Copied rather than cast, because the position need not be aligned for T.
            std::memcpy(&v, m_data + m_pos, sizeof(T));
            m_pos += sizeof(T);
        }
        return v;
    }
    std::string Text(size_t max)
    {
        const size_t n = std::min<size_t>(Take<uint8_t>() % (max + 1), m_size - m_pos);
        std::string s(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    bool Done() const { return m_pos >= m_size; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Twelve entries here and twelve in Names, matching the "% 12" that picks from them; a change in
// either table needs the divisor changed too.
const char *const Kinds[] = {"syline",   "ployline", "stickline",  "drawkline", "drawicon", "drawtext",
                             "partline", "volstick", "colorstick", "twr",       "btx",      "other"};
// After the input series and the two added ones come a name without a series, a number and an
// empty text, so that arguments that name no series are tried as well.
const char *const Names[] = {"open", "high", "low", "close", "vol", "date", "time", "a", "b", "nosuch", "12.5", ""};

} // namespace

// Fontconfig keeps what it allocates while it looks a font up for the first time; those are its
// own caches, not leaks of the drawing.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        QByteArray seed(1, char(8));
        for (int b = 0; b < 8; ++b) {
            // One bar in the order the test reads it: the seven input series from date to vol,
            // then a and b.
            const double v[9] = {20240102.0 + b, 930, 10.0 + b, 11.0 + b, 9.0 + b, 10.5 + b, 100, 1.0 * b, 2.0};
            seed.append(reinterpret_cast<const char *>(v), sizeof v);
        }
        seed += QByteArray("\x02\x01\x02\x00\x01\x06CLOSE1\x03\x01\x02\x05LINE", 20);
        return std::vector<QByteArray>{seed, seed + QByteArray(64, '\x40')};
    });
    // Must be set before the application object is made, since Qt chooses its platform plugin
    // there; "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The largest bar block, 63 bars of nine doubles, takes 4536 bytes, so the limit leaves room
    // for the records and settings behind it.
    if (size > 8192)
        return 0;
    Reader in(data, size);
    TGS gs;
    gs.SetMessageSink([](const std::string &) {});
    // From 0 to 63 bars; a pane without bars is among the cases.
    const int bars = in.Take<uint8_t>() % 64;
    std::vector<double> values[9];
    for (int b = 0; b < bars; ++b) {
        for (auto &series : values)
            series.push_back(in.Take<double>());
    }
    const char *input[] = {"date", "time", "open", "high", "low", "close", "vol"};
    for (int k = 0; k < 7; ++k)
        gs.AddValues(input[k], values[k].data(), bars);
    gs.NewSeries("a", bars)->SetValues(values[7].data(), bars);
    // Half as long as the other series, so that the drawing meets lengths that differ: five bars
    // give "b" two values.
    gs.NewSeries("b", bars / 2)->SetValues(values[8].data(), bars / 2);

    const int records = in.Take<uint8_t>() % 8;
    for (int r = 0; r < records; ++r) {
        // The record is assembled as kind=arguments::text. Bytes 5, 2, 3, 7 give
        // "drawtext=close,a::" before the text is added.
        std::string record = Kinds[in.Take<uint8_t>() % 12];
        record += "=";
        const int args = in.Take<uint8_t>() % 6;
        for (int k = 0; k < args; ++k)
            record += (k ? "," : "") + std::string(Names[in.Take<uint8_t>() % 12]);
        record += "::" + in.Text(24);
        gs.AddOutput(record);
    }
    const int objects = in.Take<uint8_t>() % 4;
    for (int o = 0; o < objects; ++o) {
        XXLine x;
        x.Kind = in.Take<uint8_t>() % 26;
        x.Style = in.Take<uint8_t>();
        x.PenWidth = in.Take<uint8_t>() % 4;
        // Neither the bar indexes nor the values are limited: negative and huge indexes, NaN and
        // infinity can all reach the drawing.
        x.BarIndex = {in.Take<int32_t>(), in.Take<int32_t>(), 0};
        x.Value = {in.Take<float>(), in.Take<float>(), 0};
        x.Text = in.Text(8);
        gs.XXLines().push_back(x);
    }
    // Bits 0 to 12 set the display switches; bit 13 adds an ex-right item and bit 14 one pixel of
    // width further down.
    const uint16_t flags = in.Take<uint16_t>();
    PaneDisplay &d = gs.Display();
    d.ShowTop = flags & 1;
    d.ShowBottom = flags & 2;
    d.ShowLeft = flags & 4;
    d.ShowRight = flags & 8;
    d.MainPane = flags & 16;
    d.Intraday = flags & 32;
    d.FsAll = flags & 64;
    d.FsFull = flags & 128;
    d.ShowBar3d = flags & 256;
    d.ShowHighLow = flags & 512;
    d.ShowCursor = flags & 1024;
    d.HighDetail = flags & 2048;
    d.KStyle = flags & 4096 ? ksAmericia : ksBar;
    gs.SetPrevClose(in.Take<double>());
    gs.SetPeriod(TWeekStyle(in.Take<uint8_t>() % 12));
    if (flags & 8192) {
        ExRightItem e;
        e.Flag = 1;
        e.Date = in.Take<int32_t>();
        gs.SetExRights({e});
    }

    // The width runs from 0 to 200 and the height from 0 to 199. A zero in either makes a null
    // QImage, which the canvas and painter must accept too.
    const int w = in.Take<uint8_t>() % 200 + (flags & 16384 ? 1 : 0);
    const int h = in.Take<uint8_t>() % 200;
    const int first = in.Take<int16_t>();
    // The spacing comes in sixteenths and may be zero or negative: 40 gives 2.5, -8 gives -0.5.
    const double spacing = double(in.Take<int16_t>()) / 16.0;
    const int cursorX = in.Take<int16_t>();
    // A negative byte gives -2 and reads nothing more; otherwise two further bytes hold the
    // position.
    const int cursorY = in.Take<int8_t>() < 0 ? -2 : in.Take<int16_t>();
    QImage image(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    image.fill(Qt::black);
    ImageCanvas canvas(image);
    canvas.SetBrush(in.Take<uint32_t>());
    PanePainter painter(gs);
    painter.DrawPane(canvas, first, spacing, cursorX, cursorY);
    return 0;
}
