#pragma once

#include <QString>

// Qt's own texts (the buttons of standard dialogs, the menus of edit fields) in the language of
// the user interface, from the translations Qt ships (Debian: qt6-translations-l10n). Locale is
// "zh_CN", "zh_TW" or empty for Qt's English. A previous choice is replaced. False when the
// translation for that locale is not installed (Qt's English texts stay then).
bool UseQtTranslations(const QString &Locale);

// The locale of Qt's texts for a language file name ("Simplified", "Traditional", "English").
QString QtLocaleOfLanguage(const QString &Language);
