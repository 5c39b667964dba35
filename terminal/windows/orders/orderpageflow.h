#pragma once

#include <QList>
#include <QPointer>

class QTabWidget;
class QWidget;

// The pages of the order dialogs that send an order and wait for its result: two entry pages
// (shown together, either one active), then waiting, failed and done, each shown alone. While
// the waiting page is up the dialog must not be closed from its frame: the result has to be
// seen.
class TOrderPageFlow final
{
public:
    enum TPageIndex
    {
        Entry0 = 0,
        Entry1 = 1,
        Waiting = 2,
        Failed = 3,
        Done = 4,
    };

    // Pages in the order of TPageIndex, already added to Tabs.
    TOrderPageFlow(QTabWidget *Tabs, const QList<QWidget *> &Pages);

    // Shows Page (0 ... 4); other numbers are ignored.
    void Show(int Page);
    int Current() const { return m_current; }
    // The entry page last shown (where the failed page leads back to).
    int LastEntry() const { return m_lastEntry; }
    bool IsWaiting() const { return m_current == Waiting; }

private:
    bool VisibleWith(int Page, int Shown) const;

    QPointer<QTabWidget> m_tabs;
    QList<QWidget *> m_pages;
    int m_current = Entry0;
    int m_lastEntry = Entry0;
};
