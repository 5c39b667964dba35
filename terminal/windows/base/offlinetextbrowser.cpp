/*
 * Shows article markup without loading the resources it refers to. ShowArticle reduces the markup
 * first; whatever the document still asks for while laying out gets an empty answer and is
 * counted. Text copied out has its added break opportunities removed.
 */
#include "terminal/windows/base/offlinetextbrowser.h"

#include "terminal/windows/base/articlemarkup.h"

#include "public/textbreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocumentFragment>

TOfflineDocument::TOfflineDocument(QObject *parent)
    : QTextDocument(parent)
    , m_pictureHandler(new TBlankPictureHandler(this))
{
    InstallPictureHandler();
    // Object handlers are registered with the layout, not the document, so a replaced layout needs
    // the picture handler again.
    connect(this, &QTextDocument::documentLayoutChanged, this, &TOfflineDocument::InstallPictureHandler);
}

void TOfflineDocument::InstallPictureHandler()
{
    documentLayout()->registerHandler(QTextFormat::ImageObject, m_pictureHandler);
}

// The picture is requested only so that loadResource counts the refusal; the result is dropped and
// no size is reported.
QSizeF TBlankPictureHandler::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    if (doc)
        (void)doc->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
    return {};
}

QVariant TOfflineDocument::loadResource(int, const QUrl &)
{
    ++m_refused;
    return {};
}

TOfflineTextBrowser::TOfflineTextBrowser(QWidget *parent) : QTextBrowser(parent), m_document(new TOfflineDocument(this))
{
    setDocument(m_document);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

// Replaces the QTextBrowser version, which would look for the name among local files.
QVariant TOfflineTextBrowser::loadResource(int, const QUrl &)
{
    return {};
}

int TOfflineTextBrowser::RefusedResources() const
{
    return m_document->Refused();
}

void TOfflineTextBrowser::ShowArticle(const QString &Html, bool KeepFontSettings)
{
    const TArticleMarkup article = ReduceArticleMarkup(Html, KeepFontSettings);
    // References removed by the reduction join the same count as those refused during layout.
    m_document->AddRefused(article.DroppedResources);
    setHtml(article.Html);
}

void TOfflineTextBrowser::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base runs first, so its word selection is already made when receivers of DoubleClicked
    // run.
    QTextBrowser::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

QMimeData *TOfflineTextBrowser::createMimeDataFromSelection() const
{
    QMimeData *copy = QTextBrowser::createMimeDataFromSelection();
    if (copy) {
        // Without this check, setHtml would add an HTML format to a copy that had none.
        if (copy->hasHtml())
            copy->setHtml(WithoutBreakOpportunities(copy->html()));
        copy->setText(WithoutBreakOpportunities(textCursor().selection().toPlainText()));
    }
    return copy;
}
