#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;
class QTabWidget;
class QWidget;

// The pages of the order dialogs that send an order and wait for its result: two entry pages
// (shown together, either one active), then waiting, failed and done, each shown alone. The
// page on screen is the tab widget's current page and nothing else: a click on a tab changes
// what the dialog builds and sends, exactly as a call of Show does. While the waiting page is up
// the dialog must not be closed from its frame: the result has to be seen.
class TOrderPageFlow final
{
public:
    enum TPageIndex {
        Entry0 = 0,
        Entry1 = 1,
        Waiting = 2,
        Failed = 3,
        Done = 4,
    };

    // Pages in the order of TPageIndex, already added to Tabs.
    TOrderPageFlow(QTabWidget *Tabs, const QList<QWidget *> &Pages);
    ~TOrderPageFlow();
    Q_DISABLE_COPY_MOVE(TOrderPageFlow)

    // Shows Page (0 ... 4); other numbers are ignored.
    void Show(int Page);
    // The page on screen (the tab widget's current page); -1 when it is none of ours.
    int Current() const;
    bool IsWaiting() const { return Current() == Waiting; }
    // The button that Enter presses while Page is shown (the result pages' OK buttons). The
    // entry pages have none: Enter in a price field never sends an order.
    void SetDefaultButton(int Page, QPushButton *Button);
    // The tab title of Page.
    QString Title(int Page) const;
    void SetTitle(int Page, const QString &Title);

private:
    bool VisibleWith(int Page, int Shown) const;
    void UpdateDefaultButton();

    QPointer<QTabWidget> m_tabs;
    QList<QWidget *> m_pages;
    QList<QPointer<QPushButton>> m_defaultButtons;
    QMetaObject::Connection m_tabChange;
};
