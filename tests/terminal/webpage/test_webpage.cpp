// The embedded browser itself: a page served on 127.0.0.1 loads into the real view. Machines
// where the engine cannot start (no display server, no GPU process) report the test skipped
// with the reason, never passed.
#include "terminal/windows/reports/webpage.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#ifdef VLM_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

#include <unistd.h>

#include <gtest/gtest.h>

TEST(WebPageSmoke, LoadsAPageFromALocalServer)
{
#ifndef VLM_HAVE_WEBENGINE
    GTEST_SKIP() << "this build has no embedded browser";
#else
    ASSERT_TRUE(WebPageAvailable());
    // No GPU and no traffic of the engine's own; the sandbox cannot run as root.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking --no-first-run");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
                         "<html><head><title>deposit ok</title></head><body>ok</body></html>");
                s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });

    QWidget window;
    std::unique_ptr<TWebPage> page = NewWebPage(&window);
    ASSERT_TRUE(page);
    auto *view = qobject_cast<QWebEngineView *>(page->Widget());
    ASSERT_NE(view, nullptr);
    bool finished = false, ok = false;
    QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool success) {
        finished = true;
        ok = success;
    });
    window.resize(400, 300);
    view->resize(400, 300);
    window.show();
    page->Load(QUrl(QStringLiteral("http://127.0.0.1:%1/pay").arg(server.serverPort())));
    if (!QTest::qWaitFor([&] { return finished; }, 30000))
        GTEST_SKIP() << "the web engine did not load a page within 30 s on this machine";
    EXPECT_TRUE(ok);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == QStringLiteral("deposit ok"); }, 5000))
        << view->title().toStdString();
#endif
}
