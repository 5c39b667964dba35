// vlmterm: the trading terminal. It runs only when started by the updater (-VLMUM) or by a
// developer (DEBUG); see TTerminalStart.
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/vlmapplication.h"
#include "terminal/windows/start/startswitches.h"
#include "terminal/windows/start/terminalstart.h"

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    // A write past the file-size limit then fails with EFBIG and the save reports it, where the
    // signal would end the terminal with its windows and unsaved settings.
    std::signal(SIGXFSZ, SIG_IGN);

    // Without its switches the terminal ends before anything else, so that it needs no display
    // just to do nothing.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!ShouldRun(arguments)) {
        // No window and no data module; one line for whoever started it by hand.
        std::fputs("vlmterm: not started: it runs only with -VLMUM (as the updater vlmupd starts it) "
                   "or -DEBUG (servers from CntConfig.ini)\n",
                   stderr);
        return 0;
    }

    TVlmApplication app(argc, argv);
    ApplyAppStyle(app);
    TTerminalStart start;
    if (!start.Start(app.arguments().mid(1)))
        return start.ExitCode();
    app.SetMainWindowCreated(true);
    return app.exec();
}
