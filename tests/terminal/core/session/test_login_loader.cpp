// The loading after the login: retries, progress events and the failure texts.
#include "public/log.h"
#include "terminal/core/session/sessionloader.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Runs eight queries; Failures[i] is how many times query i fails before it succeeds, and
// Texts[i] the error text it gives on a failure.
struct LoaderRig
{
    // The loader gets this object as its sender. The event lambdas compare what they receive with
    // its address and append "?" on a mismatch, so a plain "step 1" in the list also proves the
    // sender.
    QObject sender;
    std::vector<int> failures = std::vector<int>(8, 0);
    std::vector<QByteArray> texts = std::vector<QByteArray>(8);
    QStringList events;
    // Attempts per query over the whole run; a count of 0 shows that the load never got as far as
    // that query.
    QList<int> calls = QList<int>(8, 0);

    // Builds a loader with eight steps and writes queries, progress and both callbacks into the
    // one event list, so that a test can compare their order. The caller's error goes straight to
    // Run.
    bool run(QByteArray &error)
    {
        TSessionLoader loader(&sender, "no reply");
        loader.OnStart = [this](QObject *s, int v) {
            events << QStringLiteral("start %1%2").arg(v).arg(s == &sender ? "" : "?");
        };
        loader.OnStep = [this](QObject *s, int v) {
            events << QStringLiteral("step %1%2").arg(v).arg(s == &sender ? "" : "?");
        };
        loader.OnDone = [this](QObject *s) { events << QStringLiteral("done%1").arg(s == &sender ? "" : "?"); };
        std::vector<TLoadStep> steps;
        for (int i = 0; i < 8; ++i) {
            steps.push_back({"query", [this, i](QByteArray &err) {
                                 events << QStringLiteral("q%1").arg(i + 1);
                                 // The count before this call is compared: with two failures set,
                                 // the calls that find 0 and 1 fail and the one that finds 2
                                 // succeeds.
                                 if (calls[i]++ < failures[size_t(i)]) {
                                     err = texts[size_t(i)];
                                     return false;
                                 }
                                 return true;
                             }});
        }
        return loader.Run(
            steps, [this] { events << "summarise"; }, [this] { events << "finish"; }, error);
    }
};

} // namespace

TEST(SessionLoader, ProgressSequenceOfASmoothLoad)
{
    LoaderRig rig;
    // A marker: a load that succeeds must leave the caller's error text alone.
    QByteArray error = "kept";
    EXPECT_TRUE(rig.run(error));
    EXPECT_EQ(error, "kept");
    // Nine is the eight queries plus the summaries. A query's step is announced before the query
    // runs, whereas summarise has already run when step 9 is announced; finish comes between step
    // 9 and done.
    EXPECT_EQ(rig.events, QStringList({"start 9", "step 1", "q1",     "step 2",    "q2",     "step 3", "q3",
                                       "step 4",  "q4",     "step 5", "q5",        "step 6", "q6",     "step 7",
                                       "q7",      "step 8", "q8",     "summarise", "step 9", "finish", "done"}));
}

TEST(SessionLoader, RetriesAndFailures)
{
    struct Case
    {
        const char *name;
        int query;       // 1-based, the one that fails
        int failures;    // times it fails
        QByteArray text; // its text on a failure
        bool ok;
        QByteArray error;
        QString lastEvent;
    };
    const Case cases[] = {
        {"one failure is retried", 3, 1, "t", true, "kept", "done"},
        {"two failures are retried", 8, 2, "t", true, "kept", "done"},
        {"three failures end the load with the query's text", 5, 3, "refused", false, "refused", "q5"},
        {"a failure without text reports no reply", 6, 3, "", false, "no reply", "q6"},
        {"the first query failing stops before any progress", 1, 5, "x", false, "x", "q1"},
        {"the last query failing: no summaries, no done", 8, 3, "y", false, "y", "q8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoaderRig rig;
        rig.failures[size_t(c.query - 1)] = c.failures;
        rig.texts[size_t(c.query - 1)] = c.text;
        QByteArray error = "kept";
        EXPECT_EQ(rig.run(error), c.ok);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(rig.events.last(), c.lastEvent);
        // Three attempts are the limit: one failure gives 2 calls, two give 3, and five still give
        // 3.
        EXPECT_EQ(rig.calls[c.query - 1], std::min(c.failures + 1, 3));
        EXPECT_EQ(rig.events.count(QStringLiteral("q%1").arg(c.query)), std::min(c.failures + 1, 3));
        // The progress stands at the failing query's number: no later step is announced.
        const QString reached = QStringLiteral("step %1").arg(c.query);
        EXPECT_TRUE(rig.events.contains(reached));
        if (!c.ok) {
            // For query 8 this looks for "step 9", the step of the summaries, which must be absent
            // too.
            EXPECT_FALSE(rig.events.contains(QStringLiteral("step %1").arg(c.query + 1)));
            EXPECT_FALSE(rig.events.contains("summarise"));
            EXPECT_FALSE(rig.events.contains("done"));
            // The 1-based number, used as an index, already names the following query: a failure
            // of query 5 checks indexes 5 to 7, one of query 8 checks nothing.
            for (int later = c.query; later < 8; ++later)
                EXPECT_EQ(rig.calls[later], 0);
        }
    }
}

TEST(SessionLoader, LastAttemptTextWins)
{
    // A query that first says something and then fails silently: the user gets the fallback
    // only when the last attempt had nothing to say.
    QObject sender;
    TSessionLoader loader(&sender, "no reply");
    int attempt = 0;
    std::vector<TLoadStep> steps{{"q", [&](QByteArray &err) {
                                      ++attempt;
                                      // The first two attempts fail without touching err, so only
                                      // the last one supplies a text.
                                      if (attempt == 3)
                                          err = "third";
                                      return false;
                                  }}};
    QByteArray error;
    EXPECT_FALSE(loader.Run(steps, {}, {}, error));
    EXPECT_EQ(error, "third");
}

TEST(SessionLoader, UnassignedEventsAndTheTimingLine)
{
    vlmtest::ScratchDir dir;
    const QString logFile = dir.file("load.log");
    {
        // The inner scope destroys the loader and the redirect before the log file is opened for
        // reading.
        LogFileRedirect redirect(logFile);
        QObject sender;
        TSessionLoader loader(&sender, "no reply");
        QByteArray error;
        // No event handler is set and both callbacks are empty functions. Calling an empty
        // std::function throws, so the loader has to test each one first.
        EXPECT_TRUE(loader.Run({{"q", [](QByteArray &) { return true; }}}, {}, {}, error));
    }
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray log = f.readAll();
    // "<date> <time>;0000000   <ms>\r\n"
    const qsizetype at = log.indexOf(";0000000   ");
    ASSERT_GE(at, 0) << log.constData();
    // The marker is 11 characters long: a semicolon, seven zeros and three blanks. trimmed() drops
    // the line end, and an empty rest would fail the number test below.
    const QByteArray ms = log.mid(at + 11).trimmed();
    bool isNumber = false;
    ms.toInt(&isNumber);
    EXPECT_TRUE(isNumber) << ms.constData();
}
