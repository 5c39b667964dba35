#pragma once

#include "terminal/windows/grids/gridnumbers.h"
#include "terminal/windows/grids/zkcolgrid.h"

#include <QByteArray>

class TCustomerItem;

// The account grid's cells: a refresh writes the values that moved and signals them at once.
class TZKAccountInfoModel final : public TZKColGridModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKAccountInfoModel)

public:
    using TZKColGridModel::TZKColGridModel;
    // Writes a cell's text without a signal; false when the cell is outside or unchanged.
    bool WriteText(int DataCol, int DataRow, QString Text)
    {
        TGridCell *cell = MutableCell(DataCol, DataRow);
        return cell && SetCellText(DataCol, DataRow, *cell, std::move(Text));
    }
    void Changed(int FirstRow, int LastRow, int FirstCol, int LastCol)
    {
        CellsChanged(FirstRow, LastRow, FirstCol, LastCol);
    }
};

// The account page: a two-column table of the customer's figures under one header that spans
// both columns. Row 0 holds the account and the customer's name; rows 1 to 7 a title from the
// text table and a value:
//
//     基本信息资料
//     12345678     Zhang San
//     余额         1,234,567.89
//     ...
//     风险率       123.46%
//
// The owner loads it when the customer record arrives and refreshes the values on ticks that
// moved the account:
//
//     grid->ApplyStandardLook();
//     grid->SetCustomer(&AppDM->Customer());
//     grid->SetSYSResources(&AppDM->Resources());
//     grid->ApplyTitles();
//     ... on a tick that changed the positions: grid->RefreshValues();
//     ... on a customer push: grid->LoadCustomer(), at most once a frame (the main window
//         paces the pushes, which may come thousands a second)
class TZKAccountInfoGrid final : public TZKColGrid
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKAccountInfoGrid)

public:
    enum TColumn { colTitle, colValue, ColumnCount };
    enum TRow {
        rowAccount,
        rowBalance,
        rowEquity,
        rowFrozen,
        rowProfit,
        rowUsedMargin,
        rowUsableMargin,
        rowRiskRate,
        RowCount
    };

    explicit TZKAccountInfoGrid(QWidget *Owner = nullptr);
    ~TZKAccountInfoGrid() override;

    // Not owned; the data module's customer lives as long as the program.
    TCustomerItem *Customer() const { return m_customer; }
    void SetCustomer(TCustomerItem *Item);

    // The header, and with a customer every row.
    void LoadCustomer();
    // The name and the values of rows 1 to 7 (the account id stays as loaded). Only cells whose
    // value moved are rewritten and signalled.
    void RefreshValues();

    void ApplyStandardLook() override;
    void ApplyTitles() override;

    // "基本信息资料": not from the text table.
    static QString HeaderText();

protected:
    void GetCellColor(int ACol, int ARow, TGridDrawState AState, TCellColors &Colors) override;

private:
    void writeValues();

    TZKAccountInfoModel *m_cells;
    TCustomerItem *m_customer = nullptr;
    // The values behind rows 1 to 7 as last written (NaN: not written yet), and the name.
    double m_values[RowCount] = {};
    QByteArray m_firstName;
    bool m_nameWritten = false;
    TNumberTexts m_numbers;
};
