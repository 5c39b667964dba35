/*
 * Gives a test a scratch program folder from which a real TAppDM is created, plus a scope guard
 * for the DebugRun switch. Changes to the public distribution and any extra files must come before
 * create(), which saves the distribution and then hands the folder to TAppDM::Create.
 */
#pragma once

// A program folder for the data module: a distribution file, optional configuration files and
// a per-test key file; and a guard for the DEBUG switch.
#include "public/softdistribution.h"
#include "terminal/core/config/clientconfig.h"
#include "terminal/core/session/appdm.h"
#include "tests/support/tempdir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vlmtest {

class DebugRunGuard final
{
public:
    explicit DebugRunGuard(bool on) : m_old(DebugRun) { DebugRun = on; }
    // Puts back the value found at construction, not false, so nested guards unwind correctly.
    ~DebugRunGuard() { DebugRun = m_old; }
    DebugRunGuard(const DebugRunGuard &) = delete;
    DebugRunGuard &operator=(const DebugRunGuard &) = delete;

private:
    bool m_old;
};

class ProgramFolder final
{
public:
    ProgramFolder() { distribution = standardDistribution(); }

    static TSoftDistribution standardDistribution()
    {
        TSoftDistribution d;
        d.SoftName = "Velmora";
        d.TradeHost = "a1.example";
        d.TradeHostB = "b1.example";
        d.TradePort = 7001;
        d.TickPort = 7101;
        d.TradeHost2 = "a2.example";
        d.TradeHost2B = "b2.example";
        d.TradePort2 = 7002;
        d.TickPort2 = 7102;
        d.DataHost = "history-a.example";
        d.DataHost2 = "history-b.example";
        d.DataPort = 7200;
        return d;
    }

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.file(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const { vlmtest::WriteFile(file(name), bytes); }

    void writeDistribution() const { distribution.SaveToFile(file("Distribution.dst")); }

    // Only names user.key; a test that needs the file to exist writes it with writeFile().
    TAppDMSetup setup() const { return {path(), file("user.key")}; }

    // A failed creation is recorded without ending the test, so the caller can still get a null
    // pointer. Each call overwrites Distribution.dst.
    std::unique_ptr<TAppDM> create()
    {
        writeDistribution();
        QString error;
        std::unique_ptr<TAppDM> dm = TAppDM::Create(setup(), error);
        EXPECT_TRUE(dm) << error.toStdString();
        return dm;
    }

    TSoftDistribution distribution;

private:
    ScratchDir m_dir;
};

} // namespace vlmtest
