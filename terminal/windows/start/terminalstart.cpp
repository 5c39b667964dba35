#include "terminal/windows/start/terminalstart.h"
#include "public/gui/apptitle.h"
#include "public/gui/messagebox.h"
#include "public/gui/qttranslations.h"

#include "public/gbktext.h"
#include "public/log.h"
#include "public/softdistribution.h"
#include "public/tools.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/records/customer.h"
#include "terminal/core/records/products.h"
#include "terminal/core/session/appdm.h"
#include "terminal/core/session/clienttrading.h"
#include "terminal/windows/login/appdmloginactions.h"
#include "terminal/windows/login/frmloginx.h"
#include "terminal/windows/main/frmexplorer.h"
#include "terminal/windows/reports/accountreportrunner.h"
#include "terminal/windows/start/startswitches.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>

TTerminalStart::TTerminalStart() : TTerminalStart(TOptions()) {}

TTerminalStart::TTerminalStart(TOptions Options) : m_options(std::move(Options))
{
    if (m_options.Folder.isEmpty())
        m_options.Folder = GetAppFolder();
}

TTerminalStart::~TTerminalStart()
{
    // The main window uses the data module's objects: it goes first.
    if (m_dm)
        m_dm->Trading().SetMainWindow(nullptr);
    m_mainWindow.reset();
    m_actions.reset();
    m_dm.reset();
}

QString TTerminalStart::IconFileName() const
{
    return QDir(m_options.Folder).filePath(QStringLiteral("vlm.ico"));
}

bool TTerminalStart::Start(const QStringList &Arguments)
{
    m_exitCode = 0;
    if (QFileInfo::exists(IconFileName()))
        QApplication::setWindowIcon(QIcon(IconFileName()));
    SetAppTitle(QStringLiteral("Velmora"));
    // Qt's own texts in Chinese until the login window loads the chosen language.
    UseQtTranslations(QStringLiteral("zh_CN"));

    DebugRun = IsDebugRun(Arguments);
    if (!ShouldRun(Arguments))
        return false;

    QString error;
    m_dm = TAppDM::Create({m_options.Folder, m_options.KeyFile}, error);
    if (!m_dm) {
        ShowErrorBox(nullptr, error);
        m_exitCode = 1;
        return false;
    }
    m_actions = std::make_unique<TAppDMLoginActions>(*m_dm);
    TAccountReportRunner::Install(*m_dm);

    // The login window is no child of a main window, and it goes in every case before the main
    // window is made.
    if (!TfrmLoginX::ExecuteLogin(LoginEnvOf(*m_dm, *m_actions)))
        return false;

    // The main window registers itself with the session as the receiver of its window messages.
    m_mainWindow = std::make_unique<TfrmExplorer>(TExplorerEnv::Standard(*m_dm));
    m_mainWindow->showMaximized();
    LogFmt("Logged in as %s", m_dm->Customer().CustId);
    return true;
}
