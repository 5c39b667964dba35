#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QWidget;
class TAppDM;

// Every dialog the main window opens comes from here. Each call shows its dialog modally and
// returns when it is closed; the dialog is created for that one showing and held by a guarded
// pointer while it runs (the event loop inside may delete its owner, and the dialog with it).
// Tests put a recorder in its place.
class TExplorerDialogs
{
public:
    virtual ~TExplorerDialogs() = default;

    // The new-order dialog on its market page, and on its pending-order page.
    virtual void OpenMarket(QWidget *Owner, const QByteArray &Symbol) = 0;
    virtual void OpenPending(QWidget *Owner, const QByteArray &Symbol) = 0;
    // The close dialog of a position, and the same dialog on its stop and limit page.
    virtual void OpenClose(QWidget *Owner, const QByteArray &BillId) = 0;
    virtual void OpenModify(QWidget *Owner, const QByteArray &BillId) = 0;
    // The pending order's dialog (change or delete).
    virtual void OpenPendView(QWidget *Owner, const QByteArray &BillId) = 0;

    virtual void AccountInfo(QWidget *Owner) = 0;
    virtual void AccountPassword(QWidget *Owner) = 0;
    // The range of a report; False when the user cancelled.
    virtual bool ReportRange(QWidget *Owner, const QByteArray &Report, double &Start, double &End) = 0;
    virtual void About(QWidget *Owner) = 0;
    // The deposit and withdrawal page at Address.
    virtual void FundPage(QWidget *Owner, const QString &Address) = 0;
    // False when there is nothing to show that page in (a build without the embedded browser).
    virtual bool FundPageAvailable() const;
    virtual void Dividends(QWidget *Owner) = 0;

    static std::unique_ptr<TExplorerDialogs> Standard(TAppDM &DM);
};
