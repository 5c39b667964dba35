/*
 * Builds a plain window with the account id in large type and the number of tradable symbols in
 * the status bar, all of it set once in the constructor.
 */
#include "terminal/windows/main/placeholdermainwindow.h"

#include "terminal/windows/base/appstyle.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

TPlaceholderMainWindow::TPlaceholderMainWindow(const QString &Title, const QString &CustId, int Products,
                                               QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmExplorer"));
    // The two-argument arg() fills both places in one pass, so a "%2" inside Title is not taken
    // for a place.
    setWindowTitle(Title.isEmpty() ? CustId : QStringLiteral("%1 - %2").arg(Title, CustId));
    resize(800, 500);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    lblAccount = new QLabel(CustId, central);
    lblAccount->setObjectName(QStringLiteral("lblAccount"));
    lblAccount->setFont(DesignFont(QStringLiteral("宋体"), 24, true));
    lblAccount->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblAccount, 1);
    setCentralWidget(central);
    statusBar()->showMessage(QStringLiteral("%1: %2").arg(QStringLiteral("可交易品种")).arg(Products));
}
