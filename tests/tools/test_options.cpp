// The broker's switches and its accounts-and-products file.
#include <gtest/gtest.h>

#include "public/md5.h"
#include "tests/support/tempdir.h"
#include "tools/demo-broker/brokercatalogue.h"
#include "tools/demo-broker/brokeroptions.h"

#include <QFile>

namespace {

// Feeds switch lists and small ini files to the broker's two parsers and checks the values that
// come out, or the reason given for a refusal. The switch tests call ParseBrokerOptions() on a
// fresh options object; the file tests write a file with Write(), load it over a built-in
// catalogue with LoadFile() and look at the merged result. Both parsers return false and fill an
// error text on bad input, and the tests match just a telling part of that text.
TEST(BrokerOptionsTest, SwitchesAndTheirValues)
{
    BrokerOptions o;
    QString error;
    // A value may follow its switch as the next argument or after an equals sign; both forms are
    // mixed here, and --quiet takes no value.
    ASSERT_TRUE(ParseBrokerOptions({"--trade-port",
                                    "5001",
                                    "--price-port=5002",
                                    "--history-port",
                                    "0",
                                    "--exit-after",
                                    "30",
                                    "--data",
                                    "/tmp/x.ini",
                                    "--tick-ms",
                                    "100",
                                    "--seed",
                                    "42",
                                    "--server-tz",
                                    "8",
                                    "--quiet",
                                    "--host",
                                    "127.0.0.2",
                                    "--drop-trade-every",
                                    "5"},
                                   o, error))
        << error.toStdString();
    EXPECT_EQ(o.TradePort, 5001);
    EXPECT_EQ(o.PricePort, 5002);
    // 0 is a valid port that leaves the choice to the system, so it must not be mistaken for a
    // missing value and replaced by the default.
    EXPECT_EQ(o.HistoryPort, 0);
    EXPECT_EQ(o.ExitAfterSeconds, 30);
    EXPECT_EQ(o.DataFile, QStringLiteral("/tmp/x.ini"));
    EXPECT_EQ(o.TickMs, 100);
    EXPECT_EQ(o.Seed, 42u);
    EXPECT_EQ(o.ServerTimeZone, 8);
    EXPECT_TRUE(o.Quiet);
    EXPECT_EQ(o.Host, QHostAddress("127.0.0.2"));
    EXPECT_EQ(o.DropTradeEverySeconds, 5);

    // An empty list is valid and leaves the defaults, so a new default in BrokerOptions has to be
    // changed here as well.
    BrokerOptions d;
    ASSERT_TRUE(ParseBrokerOptions({}, d, error));
    EXPECT_EQ(d.TradePort, 4791);
    EXPECT_EQ(d.PricePort, 4792);
    EXPECT_EQ(d.HistoryPort, 4793);
    EXPECT_EQ(d.Host, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(d.ExitAfterSeconds, 0);
    EXPECT_EQ(d.DropTradeEverySeconds, 0);
}

// Each case pairs its arguments with a piece of text that the error must hold, so a refusal for a
// different reason fails as well. The numbers sit just outside their ranges: 65536 is one past the
// highest port, -1 and 0 are one below the lowest exit time and tick interval.
TEST(BrokerOptionsTest, BadSwitchesAreRefusedWithAReason)
{
    const struct
    {
        QStringList args;
        const char *reason;
    } cases[] = {
        {{"--trade-port", "65536"}, "--trade-port"},
        {{"--price-port", "abc"}, "--price-port"},
        {{"--exit-after", "-1"}, "--exit-after"},
        {{"--tick-ms", "0"}, "--tick-ms"},
        {{"--history-port"}, "needs a value"},
        {{"--host", "192.168.1.10"}, "loopback"},
        {{"--host", "0.0.0.0"}, "loopback"},
        {{"--host", "localhost.example"}, "loopback"},
        {{"--bogus"}, "unknown switch"},
        {{"4791"}, "unknown switch"},
    };
    for (const auto &c : cases) {
        // New objects for each case, so an error text left by one cannot satisfy the next.
        BrokerOptions o;
        QString error;
        EXPECT_FALSE(ParseBrokerOptions(c.args, o, error)) << c.args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

// gtest builds a new fixture object for each test, so each test gets a scratch folder of its own.
class CatalogueFileTest : public ::testing::Test
{
protected:
    // Puts the text in broker.ini and returns its path. The name is the same on each call, and
    // opening with WriteOnly cuts off the old content, so a loop over cases never reads the file
    // of the case before. The file is closed, and so flushed, on return, before the caller loads
    // it.
    QString Write(const QByteArray &text)
    {
        const QString name = dir.file("broker.ini");
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return name;
    }

    vlmtest::ScratchDir dir;
};

TEST_F(CatalogueFileTest, BuiltInCatalogueIsConsistent)
{
    // The two arguments come out again below, the first hashed in the demo account's key and the
    // second as the ServerTimeZone parameter.
    const BrokerCatalogue c = BrokerCatalogue::BuiltIn("pw", -5);
    QString error;
    EXPECT_TRUE(c.Check(error)) << error.toStdString();
    EXPECT_EQ(c.Products.size(), 12u);
    ASSERT_EQ(c.Accounts.size(), 1u);
    EXPECT_EQ(c.Accounts[0].CustId, QByteArray("demo"));
    EXPECT_EQ(c.Accounts[0].PasswordKey, HashPassword(QByteArray("pw")));
    // At least one cross pair, and every quotation type the terminal knows.
    QSet<int> types;
    for (const ProductDef &p : c.Products)
        types.insert(p.itype);
    // Being a set, it folds the 12 products into the kinds present; a missing kind fails, and so
    // does one that is not listed here.
    EXPECT_EQ(types, QSet<int>({1, 2, 3, 4}));
    bool timeZone = false;
    for (const ParamDef &p : c.Params)
        timeZone |= p.Name == "ServerTimeZone" && p.Value == "-5";
    EXPECT_TRUE(timeZone);
}

// The merge rule differs by section: products in the file push out all twelve built-in ones, while
// accounts and parameters are matched by name and the ones not named stay.
TEST_F(CatalogueFileTest, FileReplacesProductsAndAddsAccountsCompaniesAndParameters)
{
    BrokerCatalogue c = BrokerCatalogue::BuiltIn("demo", 0);
    QString error;
    // The cross ABCXYZ refers to XYZUSD before that section appears, so references can only be
    // checked once the whole file is read.
    ASSERT_TRUE(c.LoadFile(Write("[Product.ABCUSD]\n"
                                 "Digit=3\nStartPrice=12.5\nDAmount=1000\nPips=4\n"
                                 "[Product.ABCXYZ]\nitype=3\nRefSymbol=XYZUSD\nCurrRefSymbol=ABCUSD\n"
                                 "[Product.XYZUSD]\nitype=2\n"
                                 "[Account.trader]\npassword= Secret \nBalance=5000\nLeverage=50\n"
                                 "[Account.DEMO]\nPasswordKey=0123456789ABCDEF\n"
                                 "[Company.demo]\nQtyList=1;2;5\nBlocked=ABCXYZ; XYZUSD\n"
                                 "[Params]\nServerTimeZone=3\nDisablePendBill=1\nOwnSetting=x\n"),
                           error))
        << error.toStdString();
    ASSERT_EQ(c.Products.size(), 3u);
    // The lookup ignores case; the file has the symbol in capitals.
    const ProductDef *abc = c.FindProduct("abcusd");
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->Digit, 3);
    EXPECT_DOUBLE_EQ(abc->dUnit, 0.001); // follows the digits when not given
    EXPECT_EQ(abc->DAmount, 1000);
    EXPECT_EQ(abc->DSymbol, QByteArray("ABCUSD"));

    ASSERT_EQ(c.Accounts.size(), 2u); // "DEMO" replaced the built-in demo
    // A PasswordKey is taken as a finished hash and brought to lower case, not hashed again. The
    // account keeps place 0 although the file names trader first.
    EXPECT_EQ(c.Accounts[0].PasswordKey, QByteArray("0123456789abcdef"));
    EXPECT_EQ(c.Accounts[1].CustId, QByteArray("trader"));
    // The file has " Secret " with blanks and mixed case, and the key must still be that of
    // SECRET.
    EXPECT_EQ(c.Accounts[1].PasswordKey, HashPassword(QByteArray("SECRET")));
    EXPECT_EQ(c.Accounts[1].Leverage, 50);

    const CompanyDef *demo = c.FindCompany("DEMO");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->QtyList, QByteArray("1;2;5"));
    // The blank after the semicolon in the file must not become part of the second symbol.
    EXPECT_EQ(demo->Blocked, QList<QByteArray>({"ABCXYZ", "XYZUSD"}));

    // In a map the later of two entries with one name wins, so the checks hold whether the file's
    // value replaces the built-in one or is added after it.
    QMap<QByteArray, QByteArray> params;
    for (const ParamDef &p : c.Params)
        params[p.Name] = p.Value;
    EXPECT_EQ(params.value("ServerTimeZone"), QByteArray("3"));
    EXPECT_EQ(params.value("DisablePendBill"), QByteArray("1"));
    EXPECT_EQ(params.value("OwnSetting"), QByteArray("x"));
    // Not named in the file, so this is the built-in value left in place.
    EXPECT_EQ(params.value("BatchCloseAll"), QByteArray("1"));
}

// Each file breaks one rule: TOOLONGSYM has 10 characters where 8 are allowed, ABCDEFGHIJKL has 12
// where 11 are, and the cross refers to a product NONE that is not defined.
TEST_F(CatalogueFileTest, BadFilesAreRefusedWithAReason)
{
    const struct
    {
        QByteArray text;
        const char *reason;
    } cases[] = {
        {"[Product.TOOLONGSYM]\n", "1 to 8 characters"},
        {"[Product.ABC]\nDSymbol=ABCDEFGHIJKL\n", "at most 11"},
        {"[Product.ABC]\nDigit=12\n", "Digit 0-8"},
        {"[Product.ABC]\nDigit=-2147483648\n", "Digit 0-8"}, // no default point size from it
        {"[Product.ABC]\nDigit=-1\n", "Digit 0-8"},
        {"[Product.ABC]\nStartPrice=0\n", "StartPrice"},
        {"[Product.ABC]\nitype=3\nRefSymbol=NONE\nCurrRefSymbol=ABC\n", "cross"},
        {"[Account.x]\nLeverage=0\n", "Leverage"},
    };
    for (const auto &c : cases) {
        // LoadFile() works on the catalogue it is called on, so each case starts from a new one.
        BrokerCatalogue cat = BrokerCatalogue::BuiltIn("demo", 0);
        QString error;
        EXPECT_FALSE(cat.LoadFile(Write(c.text), error)) << c.text.constData();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    BrokerCatalogue cat = BrokerCatalogue::BuiltIn("demo", 0);
    QString error;
    // A missing file is an error and does not quietly leave the built-in catalogue in use.
    EXPECT_FALSE(cat.LoadFile(dir.file("missing.ini"), error));
    EXPECT_TRUE(error.contains(QLatin1String("not found")));
}

} // namespace
