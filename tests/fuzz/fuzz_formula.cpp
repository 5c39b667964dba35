// libs: vlm_formula
// Compiles and runs arbitrary formula text on a few bars: nothing a user types may crash,
// hang or read outside a series.
#include "terminal/charts/formula/gs.h"
#include "tests/fuzz/fuzzsupport.h"

#include "public/log.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vlmfuzz::Quiet();
    vlmfuzz::WriteSeeds([] {
        return std::vector<QByteArray>{"MA5:MA(CLOSE,5);MA10:MA(CLOSE,10);",
                                       "A:=C>O;DRAWTEXT(A,L,'up');STICKLINE(A,O,C,0.8,0),COLORRED;",
                                       "X:=REF(C,1);Y:IF(C>X,C-X,0),LINETHICK2;Z:SUM(Y,0)/BARSCOUNT(C);"};
    });
    return 0;
}

// One text goes through two engines, gs with the market data and child built on gs. Variants are
// picked by the input's length, so a given input takes the same branches each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    // The length is passed explicitly, so zero bytes inside the input stay part of the formula
    // text.
    const std::string text(reinterpret_cast<const char *>(data), size);

    TGS gs;
    gs.SetMessageSink([](const std::string &) {});
    const double date[] = {20240102, 20240103, 20240104, 20240105, 20240108, 20240109, 20240110, 20240111};
    const double time[] = {930, 1000, 1030, 1100, 1130, 1300, 1330, 1400};
    const double open[] = {10, 10.5, 11, 10.8, 10.2, 10.4, 11, 11.6};
    const double high[] = {11, 12, 11.5, 11, 10.6, 11.2, 11.8, 11.7};
    const double low[] = {9, 10, 10.2, 10, 9.8, 10.3, 10.9, 11};
    const double close[] = {10.5, 11, 10.8, 10.2, 10.4, 11, 11.6, 11.6};
    // The last bar has no volume and repeats the previous close, so formulas dividing by volume or
    // by a price change meet a zero.
    const double vol[] = {100, 200, 150, 300, 250, 400, 350, 0};
    gs.AddValues("date", date, 8);
    gs.AddValues("time", time, 8);
    gs.AddValues("open", open, 8);
    gs.AddValues("high", high, 8);
    gs.AddValues("low", low, 8);
    gs.AddValues("close", close, 8);
    gs.AddValues("vol", vol, 8);
    gs.SetFinanceInfo(TArrayOfSingle(101, 1.5f));
    gs.SetDynaInfo(TArrayOfSingle(101, 2.5f));
    gs.SetIndexInfo(TArrayOfSingle(8, 3.0f));
    ExRightItem e;
    e.Flag = 1;
    e.Date = 20240105;
    // Lengths divisible by 7 give a negative bonus: 14 bytes give -10, 15 bytes give 2.
    e.Bonus = size % 7 == 0 ? -10.0f : 2.0f;
    gs.SetExRights({e});

    TGS child(&gs);
    if (gs.Compile(text)) {
        // Only the date series gets a value between compiling and running; the other series
        // receive just their eight.
        gs.AppendValue("date", true, 20240112);
        gs.Run();
        gs.SetAdjustMode(size % 2 ? qsBefore : qsBack);
        for (const std::string &record : gs.Outputs()) {
            (void)TGS::GetField(TGS::GetField(record, "::", 1), "=", 2);
            (void)gs.ColorOf(TGS::GetField(record, "::", 2));
        }
    }
    // Runs even when gs refused the text, and Run is called whatever Compile returned.
    child.Compile(text);
    child.Run();
    return 0;
}
