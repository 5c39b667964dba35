// Qt's own texts in the language of the user interface, and the program title kept apart from
// Qt's display name (which the platform would append to every window title).
#include "public/gui/apptitle.h"
#include "public/gui/messagebox.h"
#include "public/gui/qttranslations.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, StandardButtonsSpeakTheChosenLanguage)
{
    struct Case
    {
        const char *language;
        QString ok, yes, no;
    };
    const Case cases[] = {
        {"Simplified", QStringLiteral("确定"), QStringLiteral("是"), QStringLiteral("否")},
        {"Traditional", QStringLiteral("確定"), QStringLiteral("是"), QStringLiteral("否")},
        {"English", QStringLiteral("OK"), QStringLiteral("&Yes"), QStringLiteral("&No")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The language name is turned into a locale and its translations are put in before the
        // boxes are made, so that their buttons take the new texts.
        const QString locale = QtLocaleOfLanguage(QString::fromLatin1(c.language));
        ASSERT_TRUE(UseQtTranslations(locale)) << "qt6-translations-l10n is not installed";
        const auto info = MakeInfoBox(nullptr, QStringLiteral("text"));
        // The mnemonic mark & is taken out of both texts, so only the words are compared.
        EXPECT_EQ(info->button(QMessageBox::Ok)->text().remove('&'), QString(c.ok).remove('&'));
        const auto question = MakeYesNoBox(nullptr, QStringLiteral("text"));
        // Only the beginning is compared, so a mnemonic such as "(&Y)" may follow the Chinese
        // word.
        EXPECT_TRUE(question->button(QMessageBox::Yes)->text().startsWith(c.yes));
        EXPECT_TRUE(question->button(QMessageBox::No)->text().startsWith(c.no));
    }
    UseQtTranslations(QString());
}

TEST(AppTitle, IsNotQtsDisplayName)
{
    SetAppTitle(QStringLiteral("Velmora Demo"));
    EXPECT_EQ(AppTitle(), QStringLiteral("Velmora Demo"));
    // Qt falls back to the application's name when no display name is set, so this compares with
    // the title instead of expecting an empty text.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), QStringLiteral("Velmora Demo"));
}

} // namespace
