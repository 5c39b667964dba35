#include "public/gui/apptitle.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

// Kept on the application object: it lives exactly as long as the windows that show it.
constexpr char kTitleProperty[] = "vlmAppTitle";

} // namespace

void SetAppTitle(const QString &Title)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(kTitleProperty, Title);
}

QString AppTitle()
{
    const QCoreApplication *app = QCoreApplication::instance();
    const QString title = app ? app->property(kTitleProperty).toString() : QString();
    return title.isEmpty() ? QStringLiteral("Velmora") : title;
}
