#include "terminal/windows/base/offlinetextbrowser.h"

#include <QMouseEvent>

QVariant TOfflineDocument::loadResource(int, const QUrl &)
{
    ++m_refused;
    return {};
}

TOfflineTextBrowser::TOfflineTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
    , m_document(new TOfflineDocument(this))
{
    setDocument(m_document);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

QVariant TOfflineTextBrowser::loadResource(int, const QUrl &)
{
    return {};
}

int TOfflineTextBrowser::RefusedResources() const
{
    return m_document->Refused();
}

void TOfflineTextBrowser::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextBrowser::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}
