#pragma once

#include <QMainWindow>

class QLabel;

// The window the terminal opens after a successful login until its real main window exists:
// it shows the logged-in account, so the road from the start to a logged-in window can be
// walked and tested end to end. Closing it ends the program.
class TPlaceholderMainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPlaceholderMainWindow)

public:
    // Title: the program's name; CustId: the logged-in account; Products: how many symbols the
    // account may trade.
    TPlaceholderMainWindow(const QString &Title, const QString &CustId, int Products, QWidget *parent = nullptr);

    QLabel *lblAccount;
};
