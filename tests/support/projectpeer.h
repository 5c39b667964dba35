#pragma once
// Tests whose peer the project builds itself (the demo broker, its news feed, the programs the
// run command starts) may skip on a developer's machine where the peer is not built, but never in
// CI: there a peer that does not start is a failure, so the suite cannot go green by skipping.

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace vlmtest {

// CI services set CI=true; .ci/run sets it too.
inline bool RunningInCI()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1";
}

} // namespace vlmtest

// Ends the test: skipped on a developer's machine, failed in CI. Use it only where the missing
// piece is the project's own; an optional platform part (the web engine) skips plainly.
#define VLM_PROJECT_PEER_MISSING(why)                                                                                  \
    do {                                                                                                               \
        if (vlmtest::RunningInCI())                                                                                    \
            GTEST_FAIL() << "project peer missing in CI: " << (why);                                                   \
        else                                                                                                           \
            GTEST_SKIP() << (why);                                                                                     \
    } while (false)
