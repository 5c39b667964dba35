#include "terminal/windows/orders/orderpageflow.h"

#include <QTabWidget>

TOrderPageFlow::TOrderPageFlow(QTabWidget *Tabs, const QList<QWidget *> &Pages)
    : m_tabs(Tabs)
    , m_pages(Pages)
{
}

bool TOrderPageFlow::VisibleWith(int Page, int Shown) const
{
    const bool entry = Shown == Entry0 || Shown == Entry1;
    return entry ? (Page == Entry0 || Page == Entry1) : Page == Shown;
}

void TOrderPageFlow::Show(int Page)
{
    if (!m_tabs || Page < Entry0 || Page > Done || Page >= m_pages.size())
        return;
    // The page to show becomes visible and current before the others hide, so that the tab
    // widget never falls back on a page that is about to go.
    for (int i = 0; i < m_pages.size(); ++i)
        if (VisibleWith(i, Page))
            m_tabs->setTabVisible(m_tabs->indexOf(m_pages[i]), true);
    m_tabs->setCurrentWidget(m_pages[Page]);
    for (int i = 0; i < m_pages.size(); ++i)
        if (!VisibleWith(i, Page))
            m_tabs->setTabVisible(m_tabs->indexOf(m_pages[i]), false);
    m_current = Page;
    if (Page == Entry0 || Page == Entry1)
        m_lastEntry = Page;
}
