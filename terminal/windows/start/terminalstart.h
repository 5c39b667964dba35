#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QMainWindow;
class TAppDM;
class TAppDMLoginActions;

// The start of the terminal, from the command line to the logged-in main window:
//
//   1. the icon "vlm.ico" of the program folder, when present; the title "Velmora";
//   2. DebugRun from the switches; without DEBUG or VLMUM the terminal ends at once (exit code
//      0, nothing shown, no data module, so the updater's file is not replaced either);
//   3. the data module (a missing or unreadable "Distribution.dst" ends the program with a
//      message and exit code 1);
//   4. the login window, modally; cancelled: the program ends (exit code 0) without starting
//      the message loop;
//   5. after a successful login the main window, which becomes the session's main window.
//
//     TVlmApplication app(argc, argv);
//     TTerminalStart start;
//     if (!start.Start(app.arguments().mid(1))) return start.ExitCode();
//     app.SetMainWindowCreated(true);
//     return app.exec();
//
// The object owns the data module and the main window; it frees the main window first.
class TTerminalStart final
{
public:
    struct TOptions
    {
        QString Folder;  // the program folder; empty: the folder of the program's file
        QString KeyFile; // the key that protects stored passwords; empty: the user's default
    };

    TTerminalStart();
    explicit TTerminalStart(TOptions Options);
    ~TTerminalStart();
    TTerminalStart(const TTerminalStart &) = delete;
    TTerminalStart &operator=(const TTerminalStart &) = delete;

    // Steps 1 to 5; True when the main window exists and the message loop should run.
    bool Start(const QStringList &Arguments);
    int ExitCode() const { return m_exitCode; }

    TAppDM *DataModule() const { return m_dm.get(); }
    QMainWindow *MainWindow() const { return m_mainWindow.get(); }

    // The icon file of the program: "vlm.ico" in the program folder.
    QString IconFileName() const;

private:
    TOptions m_options;
    std::unique_ptr<TAppDM> m_dm;
    std::unique_ptr<TAppDMLoginActions> m_actions;
    std::unique_ptr<QMainWindow> m_mainWindow;
    int m_exitCode = 0;
};
