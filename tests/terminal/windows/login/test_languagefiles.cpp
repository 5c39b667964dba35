// The shipped language files: each loads, and the login and registration windows in English
// show a translation of every caption that fits its widget inside the window; in traditional
// Chinese the same windows read in traditional characters.
#include "terminal/core/config/sysresources.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/login/frmcustregister.h"
#include "terminal/windows/login/frmloginx.h"
#include "tests/terminal/windows/loginfixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace vlmtest;

namespace {

// Caption of every named label and button of a window, by name.
std::map<QString, QString> captionsOf(QWidget *form)
{
    std::map<QString, QString> out;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || TagOf(w) == KeepDesignTextTag)
            continue;
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->text().isEmpty())
            out[w->objectName()] = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty())
            out[w->objectName()] = b->text();
    }
    return out;
}

// The caption shows whole: its widget is as wide as the text needs and lies inside the window.
void expectFits(QWidget *form, const QString &name)
{
    auto *w = form->findChild<QWidget *>(name);
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->width(), w->sizeHint().width()) << name.toStdString();
    const QRect inWindow(w->mapTo(form, QPoint(0, 0)), w->size());
    EXPECT_TRUE(form->rect().contains(inWindow)) << name.toStdString();
}

class LanguageFiles : public ::testing::Test, public LoginFolder
{
protected:
    void SetUp() override
    {
        for (const char *name : {"English.lng", "Traditional.lng"}) {
            const QString shipped = QStringLiteral(VLM_SOURCE_DIR "/lang/") + QLatin1String(name);
            ASSERT_TRUE(QFile::exists(shipped)) << name;
            ASSERT_TRUE(QFile::copy(shipped, dir.file(name))) << name;
        }
    }

    // The login window and the registration dialog in the language of the given list item.
    struct Windows
    {
        std::map<QString, QString> login, registration;
    };
    Windows open(int language)
    {
        TfrmLoginX login(env());
        login.cmblanguage->setCurrentIndex(language);
        login.cmblanguageChange();
        Windows out{captionsOf(&login), {}};
        auto reg = TfrmBaseDlgEx::CreateWith<TfrmCustRegister>(env().DialogEnv, nullptr);
        out.registration = captionsOf(reg.get());
        out.registration["Caption"] = reg->windowTitle();
        // Pictures of both windows in each language, for a look.
        const QString folder = QStringLiteral(VLM_BINARY_DIR "/artefacts");
        QDir().mkpath(folder);
        login.grab().save(folder + QStringLiteral("/login-window-%1.png").arg(language));
        reg->grab().save(folder + QStringLiteral("/registration-%1.png").arg(language));
        if (language == 0) {
            for (const auto &[name, text] : out.login)
                expectFits(&login, name);
            for (const auto &[name, text] : captionsOf(reg.get()))
                expectFits(reg.get(), name);
        }
        return out;
    }
};

TEST_F(LanguageFiles, EachLoadsWithTheSharedTextsAndTheResultCodes)
{
    struct Case
    {
        const char *file;
        const char *key;
        QString text;
    };
    const Case cases[] = {
        {"English.lng", "LIVE", QStringLiteral("Live account")},
        {"English.lng", "20005", QStringLiteral("Wrong password; login refused.")},
        {"Traditional.lng", "LIVE", QStringLiteral("真實帳戶")},
        {"Traditional.lng", "20005", QStringLiteral("密碼錯誤,登入失敗")},
    };
    for (const Case &c : cases) {
        TSYSResources table;
        table.FileName = dir.file(c.file);
        table.LoadFromFile();
        EXPECT_EQ(FromGbk(table.GetResource(QByteArray(), c.key, "?")), c.text) << c.file << " " << c.key;
    }
}

TEST_F(LanguageFiles, TheLoginAndRegistrationWindowsAreTranslatedWhole)
{
    const Windows simplified = open(1);
    const Windows english = open(0);
    const Windows traditional = open(2);
    for (auto window : {&Windows::login, &Windows::registration}) {
        for (const auto &[name, text] : simplified.*window) {
            SCOPED_TRACE(name.toStdString() + " " + text.toStdString());
            EXPECT_NE((english.*window).at(name), text);
            EXPECT_FALSE((english.*window).at(name).contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")));
        }
    }
    EXPECT_EQ(english.login.at("BitBtn4"), QStringLiteral("Log in"));
    EXPECT_EQ(traditional.login.at("Label3"), QStringLiteral("帳號類型"));
    EXPECT_EQ(traditional.registration.at("Label5"), QStringLiteral("地區:"));
}

} // namespace
