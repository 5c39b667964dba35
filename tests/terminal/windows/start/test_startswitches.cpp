#include "terminal/windows/start/startswitches.h"

#include <gtest/gtest.h>

namespace {

struct SwitchCase
{
    QStringList args;
    bool runs;
    bool debug;
};

void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << '[' << c.args.join(u' ').toStdString() << ']';
}

class StartSwitches : public ::testing::TestWithParam<SwitchCase>
{};

TEST_P(StartSwitches, DecideWhetherAndHowTheTerminalRuns)
{
    const SwitchCase &c = GetParam();
    EXPECT_EQ(ShouldRun(c.args), c.runs) << c.args.join(u' ').toStdString();
    EXPECT_EQ(IsDebugRun(c.args), c.debug) << c.args.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, StartSwitches,
                         ::testing::Values(
                             // DEBUG with each prefix, any letter case
                             SwitchCase{{"-DEBUG"}, true, true}, SwitchCase{{"/debug"}, true, true},
                             SwitchCase{{"\\Debug"}, true, true}, SwitchCase{{"-dEbUg"}, true, true},
                             // VLMUM in any case runs without the debug flag
                             SwitchCase{{"-VLMUM"}, true, false}, SwitchCase{{"/vlmum"}, true, false},
                             SwitchCase{{"\\VlmUm"}, true, false},
                             // both together
                             SwitchCase{{"-VLMUM", "/DEBUG"}, true, true},
                             // a switch among other parameters still counts
                             SwitchCase{{"somefile.txt", "-DEBUG"}, true, true},
                             // without a prefix, with further characters, with another prefix: another parameter
                             SwitchCase{{"DEBUG"}, false, false}, SwitchCase{{"VLMUM"}, false, false},
                             SwitchCase{{"-DEBUGX"}, false, false}, SwitchCase{{"-DEBUG "}, false, false},
                             SwitchCase{{"--DEBUG"}, false, false}, SwitchCase{{"+DEBUG"}, false, false},
                             SwitchCase{{"-VLMUM2"}, false, false}, SwitchCase{{"-"}, false, false},
                             SwitchCase{{"-DEBU"}, false, false},
                             // nothing at all
                             SwitchCase{{}, false, false}, SwitchCase{{""}, false, false}));

} // namespace
