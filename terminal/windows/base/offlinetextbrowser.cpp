#include "terminal/windows/base/offlinetextbrowser.h"

#include "terminal/windows/base/articlemarkup.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QTextObjectInterface>

namespace {

// Stands in for Qt's picture handler: the picture is asked of the document (which refuses it)
// and takes no room; nothing is ever read from a file.
class TBlankPictureHandler final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit TBlankPictureHandler(QObject *parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) override
    {
        if (doc)
            (void)doc->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
        return {};
    }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

} // namespace

TOfflineDocument::TOfflineDocument(QObject *parent)
    : QTextDocument(parent)
    , m_pictureHandler(new TBlankPictureHandler(this))
{
    InstallPictureHandler();
    connect(this, &QTextDocument::documentLayoutChanged, this, &TOfflineDocument::InstallPictureHandler);
}

void TOfflineDocument::InstallPictureHandler()
{
    documentLayout()->registerHandler(QTextFormat::ImageObject, m_pictureHandler);
}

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

void TOfflineTextBrowser::ShowArticle(const QString &Html, bool KeepFontSettings)
{
    const TArticleMarkup article = ReduceArticleMarkup(Html, KeepFontSettings);
    m_document->AddRefused(article.DroppedResources);
    setHtml(article.Html);
}

void TOfflineTextBrowser::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextBrowser::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

#include "offlinetextbrowser.moc"
