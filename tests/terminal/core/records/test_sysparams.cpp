// Server parameters: typed getters with defaults, the cached server time zone and the
// conversion of the local clock to the server's.
#include "terminal/core/records/sysparams.h"

#include "public/tools.h"

#include <gtest/gtest.h>

namespace {

// Entries are appended in call order, and that order matters: when two ids match, the lookup
// answers with the earlier one. State 1 means the entry is in force.
void AddParam(TSYSParams &params, const QByteArray &id, const QByteArray &value, qint32 state = 1)
{
    TSYSParamItem *p = params.Add();
    p->ParamId = id;
    p->ParamValue = value;
    p->State = state;
}

struct IntCase
{
    QByteArray Value;
    qint32 State;
    int Expected;
};

TEST(SysParams, IntParamReadsDecimalTextOrGivesTheDefault)
{
    // 99 is no row's parsed value, so getting it back can only mean the default was used. "070"
    // must give 70, not the octal 56, and the two rows at the 32-bit limits must still be read,
    // while one above the upper limit falls back to the default.
    const IntCase cases[] = {
        {"8", 1, 8},
        {"-5", 1, -5},
        {"+3", 1, 3},
        {"070", 1, 70},
        {"abc", 1, 99},
        {"", 1, 99},
        {"8a", 1, 99},
        {" 8", 1, 99},
        {"0x10", 1, 99},
        {"2147483647", 1, 2147483647},
        {"-2147483648", 1, -2147483647 - 1},
        {"2147483648", 1, 99},
        {"99999999999999999999", 1, 99},
        {"8", 0, 99}, // not in force
        {"8", 2, 99},
    };
    // Each row gets a new list, because in a shared one the first row's entry would answer for all
    // later ones.
    for (const IntCase &c : cases) {
        TSYSParams params;
        AddParam(params, "Account_ForceSell", c.Value, c.State);
        EXPECT_EQ(params.GetIntParam("Account_ForceSell", 99), c.Expected)
            << c.Value.constData() << " state " << c.State;
    }
}

struct BoolCase
{
    QByteArray Value;
    qint32 State;
    bool Default;
    bool Expected;
};

TEST(SysParams, BoolParamIsTrueOnlyForTheTextOne)
{
    // In the rows with state 1 the default is the opposite of the expected answer, so a getter
    // that fell back to it would be seen. "1" with state 0 appears with both defaults to show that
    // the default itself comes back.
    const BoolCase cases[] = {
        {"1", 1, false, true},  {"0", 1, true, false},
        {"01", 1, true, false}, // a counted parameter with another value is False, not the default
        {" 1", 1, true, false}, {"true", 1, true, false},
        {"", 1, true, false},   {"1", 0, false, false}, // not in force: the default
        {"1", 0, true, true},
    };
    for (const BoolCase &c : cases) {
        TSYSParams params;
        AddParam(params, "BatchCloseAll", c.Value, c.State);
        EXPECT_EQ(params.GetBoolParam("BatchCloseAll", c.Default), c.Expected) << c.Value.constData();
    }
    TSYSParams empty;
    EXPECT_TRUE(empty.GetBoolParam("DisablePendBill", true));
}

TEST(SysParams, StrParamGivesTheValueEvenWhenEmpty)
{
    TSYSParams params;
    // The variable starts with a third text, so a getter that leaves it untouched is told apart
    // from one that writes the default.
    QByteArray value = "old";
    params.GetStrParam("SYSBalancePF", "dflt", value);
    EXPECT_EQ(value, "dflt"); // empty list

    // An entry in force with an empty value beats the default, unlike in GetIntParam, where empty
    // text gives the default.
    AddParam(params, "SYSBalancePF", "");
    params.GetStrParam("SYSBalancePF", "dflt", value);
    EXPECT_EQ(value, "");

    AddParam(params, "Other", "\xB9\xFA", 1); // GBK bytes come back as they are
    params.GetStrParam("other", "", value);
    EXPECT_EQ(value, "\xB9\xFA");

    AddParam(params, "Inactive", "x", 0);
    params.GetStrParam("Inactive", "dflt", value);
    EXPECT_EQ(value, "dflt");
}

TEST(SysParams, LookupIgnoresCaseAndTheFirstEntryAnswers)
{
    TSYSParams params;
    AddParam(params, "pendbillusemrg", "1");
    AddParam(params, "PENDBILLUSEMRG", "0");
    TSYSParamItem *item = nullptr;
    ASSERT_TRUE(params.FindParam("PendBillUseMrg", item));
    // The pointers are compared: FindParam hands out the list's own item, not a copy, and a change
    // made through it changes the list.
    EXPECT_EQ(item, params.Items(0));
    EXPECT_EQ(params.GetIntParam("PendBillUseMrg", 0), 1);
    // An id one letter short must not match; the whole id is compared, not a prefix.
    EXPECT_FALSE(params.FindParam("PendBillUseMr", item));
}

TEST(SysParams, ServerTimeZoneDefaultsToMinusFiveAndIsCached)
{
    TSYSParams params;
    EXPECT_EQ(params.GetServerTimeZone(), -5); // before the parameters arrived
    AddParam(params, "ServerTimeZone", "8");
    EXPECT_EQ(params.GetServerTimeZone(), -5); // the first non-zero answer stays
    EXPECT_EQ(params.TimeZone, -5);

    TSYSParams bad;
    AddParam(bad, "ServerTimeZone", "abc");
    EXPECT_EQ(bad.GetServerTimeZone(), -5);

    // A server at UTC+0 is asked again on every call.
    TSYSParams utc;
    // Zero is also the mark for "not asked yet" in TimeZone, so this answer cannot be cached and
    // the change to "3" below is seen at once.
    AddParam(utc, "ServerTimeZone", "0");
    EXPECT_EQ(utc.GetServerTimeZone(), 0);
    utc.Items(0)->ParamValue = "3";
    EXPECT_EQ(utc.GetServerTimeZone(), 3);
}

TEST(SysParams, LocalTimeIsShiftedByTheDifferenceOfTheZones)
{
    const double t = 45000.25; // 15 March 2023, 06:00
    TSYSParams params;
    AddParam(params, "ServerTimeZone", "8");

    // The shift is (server zone - LocalOffset) / 24 days. With the server at 8, the offsets 8, 0
    // and 9 turn 06:00 into 06:00, 14:00 and 05:00. LocalOffset is set by hand so that the result
    // does not depend on the machine's zone.
    params.LocalOffset = 8;
    EXPECT_DOUBLE_EQ(params.LocalToServerTime(t), t);
    params.LocalOffset = 0;
    EXPECT_DOUBLE_EQ(params.LocalToServerTime(t), t + 8.0 / 24);
    params.LocalOffset = 9;
    EXPECT_DOUBLE_EQ(params.LocalToServerTime(t), t - 1.0 / 24);

    // Server now: the local clock shifted the same way.
    params.LocalOffset = 0;
    // The clock moves on between the calls, so the result is bracketed by two readings. The margin
    // of 1e-9 day is about 0.09 ms and covers rounding.
    const double before = NowDateTime();
    const double serverNow = params.GetServerNow();
    const double after = NowDateTime();
    EXPECT_GE(serverNow, before + 8.0 / 24 - 1e-9);
    EXPECT_LE(serverNow, after + 8.0 / 24 + 1e-9);
}

TEST(SysParams, LocalOffsetIsTakenAtCreation)
{
    TSYSParams params;
    EXPECT_EQ(params.LocalOffset, GetLocalUTCOffset());
    // Zero until the first GetServerTimeZone; creation does not look the zone up.
    EXPECT_EQ(params.TimeZone, 0);
}

TEST(SysParams, ReplacingTheContentKeepsTheCachedZone)
{
    TSYSParams params;
    AddParam(params, "ServerTimeZone", "2");
    EXPECT_EQ(params.GetServerTimeZone(), 2);

    TSYSParams pushed;
    AddParam(pushed, "ServerTimeZone", "3");
    AddParam(pushed, "PendBillUseMrg", "1");
    QByteArray buf(1024, '\0');
    qsizetype len = 0;
    ASSERT_TRUE(pushed.WriteToBuf(buf.data(), buf.size(), len));
    // The read replaces the old entry, hence two entries and not three. TimeZone is not part of
    // what is replaced, so the zone stays 2 although the list now says 3.
    ASSERT_TRUE(params.ReadFromBuf(buf.constData(), len, true, false));
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(params.GetIntParam("PendBillUseMrg", 0), 1);
    EXPECT_EQ(params.GetServerTimeZone(), 2);
}

} // namespace
