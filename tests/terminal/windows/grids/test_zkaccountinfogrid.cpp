// The account grid: one header over both columns, the customer's figures, titles that a text
// table may rename.
#include "terminal/windows/grids/zkaccountinfogrid.h"

#include "terminal/core/config/sysresources.h"
#include "terminal/core/records/customer.h"
#include "tests/terminal/windows/grids/test_zkcolgrid_support.h"

#include <QHeaderView>
#include <QSignalSpy>

#include <gtest/gtest.h>

using gridtest::Gbk;
using gridtest::ModelCheck;

namespace {

// A customer whose risk rate is set directly.
class FixedRiskCustomer final : public TCustomerItem
{
public:
    // The override returns this number as it is, so the expected percentage does not depend on how
    // the rate is worked out from the other figures.
    double Risk = 0;
    double GetRiskRate() const override { return Risk; }
};

// The text starts empty, so a cell that was never written compares equal to "".
QString cell(const TZKColGrid &grid, int col, int row)
{
    QString text;
    grid.GetDataCell(col, row, text);
    return text;
}

using A = TZKAccountInfoGrid;

} // namespace

TEST(AccountGrid, ValuesTitlesAndRefresh)
{
    FixedRiskCustomer customer;
    customer.CustId = "80012345";
    customer.FirstName = Gbk("张三");
    // The amounts are picked for their edges: grouping by thousands, a zero that must be written
    // out, a half to round up (12.345 gives 12.35), and -0.004, which rounds to zero and must lose
    // its minus sign.
    customer.Balance = 1234567.891;
    customer.Equity = 0;
    customer.MC = 12.345;
    customer.MTMpl = -55.5;
    customer.usedMrg = 100;
    customer.usblMrg = -0.004;
    customer.Risk = 123.456;

    TSYSResources resources;
    TZKAccountInfoGrid grid;
    ModelCheck check(grid.model());
    grid.ApplyStandardLook();
    grid.SetCustomer(&customer);
    grid.SetSYSResources(&resources);
    // Customer and text table are both set by now; row 0 takes its title from the customer, and
    // rows the empty table does not name keep their built-in titles.
    grid.ApplyTitles();

    ASSERT_EQ(grid.DataRowCount(), 8);
    ASSERT_EQ(grid.DataColCount(), 2);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "基本信息资料");
    const QStringList titles = {"80012345", "余额", "净值", "冻结", "盈亏", "已用保证金", "可用保证金", "风险率"};
    const QStringList values = {"张三", "1,234,567.89", "0.00", "12.35", "-55.50", "100.00", "0.00", "123.46%"};
    for (int r = 0; r < A::RowCount; ++r) {
        EXPECT_EQ(cell(grid, A::colTitle, r), titles[r]) << "row " << r;
        EXPECT_EQ(cell(grid, A::colValue, r), values[r]) << "row " << r;
    }
    EXPECT_EQ(grid.ColumnsWidth(2), 217);
    // The account grid has its own header height here; the standard look of the base grid gives
    // 18.
    EXPECT_EQ(grid.FixedRowHeight(), 22);
    // CellColors counts grid rows with the header as row 0, so row 3 is data row 2. Titles are
    // bold, values are not.
    EXPECT_TRUE(grid.CellColors(A::colTitle, 3, {}).Font.bold());
    EXPECT_FALSE(grid.CellColors(A::colValue, 3, {}).Font.bold());

    // A refresh rewrites the name and the values, never the account id, and signals only the
    // cells that moved.
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    customer.CustId = "99999999";
    customer.FirstName = Gbk("李四");
    customer.Equity = 2000;
    grid.RefreshValues();
    EXPECT_EQ(cell(grid, A::colTitle, A::rowAccount), "80012345");
    EXPECT_EQ(cell(grid, A::colValue, A::rowAccount), "李四");
    EXPECT_EQ(cell(grid, A::colValue, A::rowEquity), "2,000.00");
    // One signal for the name and one for the equity. The changed account id gives none, and the
    // other values are written again with the same text.
    EXPECT_EQ(changed.size(), 2);
    changed.clear();
    // Nothing has changed since the last refresh, so no cell may signal.
    grid.RefreshValues();
    EXPECT_TRUE(changed.isEmpty());
}

// Neither a customer nor a text table is set, so both calls must cope with the missing customer
// and leave title and value cells empty.
TEST(AccountGrid, WithoutACustomerOnlyTheHeaderIsWritten)
{
    TZKAccountInfoGrid grid;
    grid.LoadCustomer();
    grid.RefreshValues();
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "基本信息资料");
    for (int r = 0; r < A::RowCount; ++r)
        EXPECT_EQ(cell(grid, A::colValue, r), "") << "row " << r;
    EXPECT_EQ(cell(grid, A::colTitle, A::rowAccount), "");
}

TEST(AccountGrid, ATranslatedTableRenamesRowsOneToSevenOnly)
{
    TSYSResources resources;
    // Row 0 gets an entry too, on purpose: the checks below show that neither the account id nor
    // the header is replaced by "Row 0".
    for (int i = 0; i < A::RowCount; ++i)
        resources.AddResource("TZKAccountInfoGrid", TSYSResources::GridTitleKey("TZKAccountInfoGrid", i),
                              "Row " + QByteArray::number(i), true);
    TCustomerItem customer;
    customer.CustId = "C1";
    TZKAccountInfoGrid grid;
    grid.SetSYSResources(&resources);
    grid.SetCustomer(&customer);
    grid.ApplyTitles();
    EXPECT_EQ(cell(grid, A::colTitle, 0), "C1");
    for (int r = 1; r < A::RowCount; ++r)
        EXPECT_EQ(cell(grid, A::colTitle, r), QStringLiteral("Row %1").arg(r));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "基本信息资料");
}
