#pragma once

#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// The document of a TOfflineTextBrowser: every resource its markup refers to (pictures, style
// sheets; any address, local files and inline data included) comes back empty without being
// looked up. The text document on its own would read local files for any address that names
// one.
class TOfflineDocument final : public QTextDocument
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOfflineDocument)

public:
    explicit TOfflineDocument(QObject *parent = nullptr) : QTextDocument(parent) {}
    // How many resources the markup asked for (all refused).
    int Refused() const { return m_refused; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    int m_refused = 0;
};

// A rich-text view for markup that came from outside (a news article, the distribution's
// statement): it shows the text and nothing else. No resource is loaded (see TOfflineDocument)
// and a click on a link goes nowhere. Qt's text view runs no scripts.
class TOfflineTextBrowser final : public QTextBrowser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOfflineTextBrowser)

public:
    explicit TOfflineTextBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
    // How many resources the shown markup asked for (all refused).
    int RefusedResources() const;

signals:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TOfflineDocument *m_document;
};
