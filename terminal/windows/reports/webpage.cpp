/*
 * Supplies the embedded browser page behind TWebPage when VLM_HAVE_WEBENGINE is defined; otherwise
 * the same two functions report no browser and return nullptr, so callers link either way.
 */
#include "terminal/windows/reports/webpage.h"

#ifdef VLM_HAVE_WEBENGINE
#include <QWebEngineView>

namespace {

class WebEnginePage final : public TWebPage
{
public:
    explicit WebEnginePage(QWidget *parent) : m_view(new QWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("WebBrowser"));
    }
    QWidget *Widget() const override { return m_view.data(); }
    void Load(const QUrl &Address) override
    {
        if (m_view)
            m_view->load(Address);
    }

private:
    // The widget parent owns the view; this pointer turns null once the view is deleted, and Load
    // then does nothing.
    QPointer<QWebEngineView> m_view;
};

} // namespace

bool WebPageAvailable()
{
    return true;
}

std::unique_ptr<TWebPage> NewWebPage(QWidget *Parent)
{
    return std::make_unique<WebEnginePage>(Parent);
}

#else

bool WebPageAvailable()
{
    return false;
}

std::unique_ptr<TWebPage> NewWebPage(QWidget *)
{
    return nullptr;
}

#endif
