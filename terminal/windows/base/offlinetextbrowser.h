#pragma once

#include <QTextBrowser>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>
#include <QVariant>

// Stands in for Qt's picture handler in a TOfflineDocument: the picture is asked of the document
// (which refuses it) and takes no room; nothing is ever read from a file.
class TBlankPictureHandler final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
    Q_DISABLE_COPY_MOVE(TBlankPictureHandler)

public:
    explicit TBlankPictureHandler(QObject *parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

// The document of a TOfflineTextBrowser: every resource its markup refers to (pictures, style
// sheets; any address, local files and inline data included) comes back empty without being
// looked up. Refusing in loadResource alone is not enough: Qt's own picture handler reads the
// named file itself when the resource comes back empty. So the document draws pictures with a
// handler of its own, which asks loadResource (and so gets nothing) and takes no room; it is in
// place before any markup is set and again whenever the layout is replaced.
class TOfflineDocument final : public QTextDocument
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOfflineDocument)

public:
    explicit TOfflineDocument(QObject *parent = nullptr);
    // How many resources the markup asked for (all refused).
    int Refused() const { return m_refused; }
    // Resources refused before the markup reached the document (taken out of it).
    void AddRefused(int Count) { m_refused += Count; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void InstallPictureHandler();

    QObject *m_pictureHandler;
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
    // Shows Html reduced to the article markup (see articlemarkup.h): size and nesting are
    // capped, and what the reduction took out counts as refused.
    void ShowArticle(const QString &Html, bool KeepFontSettings = false);

signals:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // A copy without the zero-width spaces the article got (see textbreaks.h).
    QMimeData *createMimeDataFromSelection() const override;

private:
    TOfflineDocument *m_document;
};
