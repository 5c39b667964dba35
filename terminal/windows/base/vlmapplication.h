#pragma once

#include <QApplication>
#include <QString>

#include <exception>

// The terminal's application object. No exception may cross Qt's event loop: every event is
// delivered inside a catch, and what reaches it is written to the log as
// "Application Error: <message>". Once the main window exists that is all (the user is not
// interrupted); before, during the login, the message is also shown in an error box, as a
// failed start needs telling.
class TVlmApplication final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVlmApplication)

public:
    TVlmApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Set by the program entry once the main window exists.
    void SetMainWindowCreated(bool created) { m_mainWindowCreated = created; }

private:
    bool m_mainWindowCreated = false;
    bool m_showingError = false;
};

// The message of an exception (our Exception's text, what() of a standard one, or a fixed text
// for anything else).
QString ExceptionMessage(const std::exception_ptr &error);
// Writes "Application Error: <message>" to the log and returns the message.
QString LogApplicationError(const std::exception_ptr &error);
