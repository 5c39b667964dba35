/*
 * Checks the rules for identity card and phone numbers, first for single characters and then for
 * whole texts.
 */
#include "public/validators.h"

#include <gtest/gtest.h>

namespace {

TEST(Validators, IdCardCharacters)
{
    // Digits and letters up to X pass in either case. The refused signs include the direct
    // neighbours of those ranges, such as '/' and ':' around the digits, to catch a bound that is
    // off by one.
    const struct
    {
        char16_t c;
        bool ok;
    } cases[] = {
        {u'0', true},  {u'9', true},  {u'A', true},  {u'X', true},  {u'a', true},  {u'x', true},
        {u'Y', false}, {u'Z', false}, {u'y', false}, {u'z', false}, {u'/', false}, {u':', false},
        {u'@', false}, {u'[', false}, {u'`', false}, {u'{', false}, {u' ', false}, {u'中', false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsIdChar(QChar(c.c)), c.ok) << static_cast<int>(c.c);
}

// Exactly 18 characters are needed. No check digit is computed: the same 17 digits pass with X and
// with 1.
TEST(Validators, IdCards)
{
    const struct
    {
        const char *s;
        bool ok;
    } cases[] = {
        {"11010519491231002X", true},
        {"11010519491231002x", true},
        {"110105194912310021", true},
        {"11010519491231002Y", false},
        {"11010519491231002Z", false},
        {"11010519491231002z", false},
        {"1101051949123100", false},
        {"11010519491231002", false},
        {"1101051949123100211", false},
        {"110105-9491231002X", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidIdCard(QString::fromUtf8(c.s)), c.ok) << c.s;
}

// Seven characters are the minimum, and hyphens count, so seven hyphens pass.
TEST(Validators, Phones)
{
    const struct
    {
        const char *s;
        bool ok;
    } cases[] = {
        {"123456", false},      {"1234567", true}, {"010-1234", true}, {"13800138000", true}, {"010 1234", false},
        {"+8612345678", false}, {"", false},       {"12345a7", false}, {"-------", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidPhone(QString::fromUtf8(c.s)), c.ok) << c.s;
    EXPECT_TRUE(IsPhoneChar(QLatin1Char('-')));
    EXPECT_FALSE(IsPhoneChar(QLatin1Char('+')));
}

} // namespace
