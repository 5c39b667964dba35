/*
 * Catches whatever an event handler throws, turns it into a message and logs it, and shows it in a
 * box while there is no main window yet.
 */
#include "terminal/windows/base/vlmapplication.h"
#include "public/gui/messagebox.h"

#include "public/exception.h"
#include "public/log.h"

TVlmApplication::TVlmApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TVlmApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString message = LogApplicationError(std::current_exception());
        if (!m_mainWindowCreated && !m_showingError) {
            // One box at a time: an event that fails again while the box runs is only logged.
            m_showingError = true;
            // The box runs its own event loop, which delivers events through notify again, hence
            // the flag around it.
            ShowErrorBox(nullptr, message);
            m_showingError = false;
        }
    }
    // An event whose handler threw is reported to Qt as not handled.
    return false;
}

QString ExceptionMessage(const std::exception_ptr &error)
{
    try {
        // rethrow_exception must not get a null pointer; a null error gives the empty string
        // below.
        if (error)
            std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
    return QString();
}

QString LogApplicationError(const std::exception_ptr &error)
{
    const QString message = ExceptionMessage(error);
    LogFmt("Application Error: %s", message);
    return message;
}
