#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

// An embedded web page: a widget that shows one address. The deposit and withdrawal window
// uses it through this interface, so the window runs with a stand-in where there is no browser.
class TWebPage
{
public:
    virtual ~TWebPage() = default;
    // The page's widget, owned by the parent given at creation.
    virtual QWidget *Widget() const = 0;
    virtual void Load(const QUrl &Address) = 0;
};

using TWebPageFactory = std::function<std::unique_ptr<TWebPage>(QWidget *Parent)>;

// True when this build has the embedded browser.
bool WebPageAvailable();
// The browser's page, or nullptr in a build without it.
std::unique_ptr<TWebPage> NewWebPage(QWidget *Parent);
