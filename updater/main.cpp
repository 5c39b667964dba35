// The updater: shows its splash, updates the installation and starts the installed program.
#include "public/gui/messagebox.h"
#include "public/gui/qttranslations.h"
#include "public/log.h"
#include "public/tools.h"
#include "updater/frmupdateclient.h"
#include "updater/logic/updatelock.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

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

// How long the notice that another update is running stays on screen.
constexpr int AlreadyRunningHoldMs = 5000;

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

    // A second updater says so and starts nothing: the first one starts the program when it ends.
    TUpdateLock lock(folder);
    QString why;
    switch (lock.Acquire(why)) {
    case TUpdateLock::TResult::Acquired: break;
    case TUpdateLock::TResult::Unavailable:
        Log(QStringLiteral("update: the lock %1 cannot be taken (%2); the update runs without it")
                .arg(TUpdateLock::FileName, why));
        break;
    case TUpdateLock::TResult::HeldByAnother: {
        Log("update: another update is running in this folder; this start does nothing");
        auto box = MakeInfoBox(nullptr, UpdateTexts::AlreadyRunning);
        // Read and gone: nobody has to be there to close it.
        QTimer::singleShot(AlreadyRunningHoldMs, box.get(), &QMessageBox::accept);
        box->exec();
        return 0;
    }
    }

    TfrmUpdateClient::TOptions options;
    options.ProgramFolder = folder;
    TfrmUpdateClient window(std::move(options));
    window.show();
    return app.exec();
}
