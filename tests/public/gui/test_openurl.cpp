#include "public/gui/openurl.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Takes the addresses the desktop would open, so that no browser starts in a test.
class UrlCatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UrlCatcher)
public:
    UrlCatcher() = default;
    QList<QUrl> urls;
public slots:
    // setUrlHandler finds this by the name "open", so it must stay a slot taking a QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

TEST(OpenURL, CompletesTheAddressAndHandsItToTheDesktop)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");

    OpenURL(QString());
    OpenURL(QStringLiteral("www.example.com/a?b=1"));
    OpenURL(QStringLiteral("https://example.com/x"));

    // Comes before the ASSERT, which leaves the test at once when it fails.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("http://www.example.com/a?b=1"));
    EXPECT_EQ(catcher.urls[1].toString(), QStringLiteral("https://example.com/x"));
}

} // namespace

#include "test_openurl.moc"
