/*
 * Switches a tab widget between the steps of an order: both entry tabs together, or a single later
 * page alone. A page number indexes m_pages and m_defaultButtons alike. Show sets the visible
 * tabs, and each change of the current tab moves the default button along.
 */
#include "terminal/windows/orders/orderpageflow.h"

#include <QPushButton>
#include <QTabWidget>

TOrderPageFlow::TOrderPageFlow(QTabWidget *Tabs, const QList<QWidget *> &Pages)
    : m_tabs(Tabs)
    , m_pages(Pages)
    , m_defaultButtons(Pages.size())
{
    if (m_tabs)
        m_tabChange = QObject::connect(m_tabs, &QTabWidget::currentChanged, m_tabs, [this] { UpdateDefaultButton(); });
}

TOrderPageFlow::~TOrderPageFlow()
{
    // The connection lives as long as the tab widget and its lambda holds this object, so it must
    // not outlast it.
    QObject::disconnect(m_tabChange);
}

// Showing Entry1 keeps Entry0 visible too, so the user can switch between them; showing any later
// page hides both.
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
    // Needed when the page was already current, since currentChanged is then not emitted.
    UpdateDefaultButton();
}

// Gives -1 without a tab widget or when the current tab is not one of the pages.
int TOrderPageFlow::Current() const
{
    if (!m_tabs)
        return -1;
    return int(m_pages.indexOf(m_tabs->currentWidget()));
}

void TOrderPageFlow::SetDefaultButton(int Page, QPushButton *Button)
{
    if (Page < 0 || Page >= m_defaultButtons.size())
        return;
    m_defaultButtons[Page] = Button;
    UpdateDefaultButton();
}

void TOrderPageFlow::UpdateDefaultButton()
{
    const int current = Current();
    for (int i = 0; i < m_defaultButtons.size(); ++i)
        if (QPushButton *b = m_defaultButtons[i])
            b->setDefault(i == current);
}

QString TOrderPageFlow::Title(int Page) const
{
    if (!m_tabs || Page < 0 || Page >= m_pages.size())
        return QString();
    return m_tabs->tabText(m_tabs->indexOf(m_pages[Page]));
}

void TOrderPageFlow::SetTitle(int Page, const QString &Title)
{
    if (m_tabs && Page >= 0 && Page < m_pages.size())
        m_tabs->setTabText(m_tabs->indexOf(m_pages[Page]), Title);
}
