/*
 * Swaps the application's translator for Qt's own texts, keeping it as a named child of the
 * application object so that the next call can find and replace it, and maps language file names
 * to locales.
 */
#include "public/gui/qttranslations.h"

#include "public/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

constexpr char kTranslatorName[] = "vlmQtTranslator";

} // namespace

bool UseQtTranslations(const QString &Locale)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Owned by the application; one at a time.
    if (auto *old = app->findChild<QTranslator *>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    if (Locale.isEmpty())
        return true;
    auto *translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(kTranslatorName));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The previous translator is already gone here, so a failed load does not bring the earlier
    // language back.
    if (!translator->load(QStringLiteral("qtbase_") + Locale, folder)) {
        LogFmt("Qt's texts for %s are not installed in %s", Locale, folder);
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

// Any other name gives an empty locale, which UseQtTranslations takes as Qt's English.
QString QtLocaleOfLanguage(const QString &Language)
{
    if (Language.contains(QLatin1String("Simplified")))
        return QStringLiteral("zh_CN");
    if (Language.contains(QLatin1String("Traditional")))
        return QStringLiteral("zh_TW");
    return QString();
}
