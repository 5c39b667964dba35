// The updater: shows its splash, updates the installation and starts the installed program.
#include "public/gui/qttranslations.h"
#include "public/log.h"
#include "public/tools.h"
#include "updater/frmupdateclient.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <csignal>
#include <exception>

namespace {

// No exception may cross the event loop: it is written to the log and the program goes on.
class TUpdaterApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            Log(QStringLiteral("Application Error: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            Log("Application Error: unknown");
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    // A write past the file-size limit then fails with EFBIG and the update reports it, where
    // the signal would end the updater half way through replacing the installation's files.
    std::signal(SIGXFSZ, SIG_IGN);

    TUpdaterApplication app(argc, argv);
    const QString folder = GetAppFolder();
    const QString icon = folder + QStringLiteral("/vlm.ico");
    if (QFileInfo::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));

    // The window speaks Chinese: so do the buttons of its question box.
    UseQtTranslations(QStringLiteral("zh_CN"));

    TfrmUpdateClient::TOptions options;
    options.ProgramFolder = folder;
    TfrmUpdateClient window(std::move(options));
    window.show();
    return app.exec();
}
