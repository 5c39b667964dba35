#pragma once

#include "terminal/windows/grids/gridnumbers.h"
#include "terminal/windows/grids/zkcolgrid.h"

#include <QByteArray>

class TCustomerItem;

class TZKAccountInfoModel;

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
    // The name and the figures of rows 1 to 7 (the account id stays as loaded). Only cells whose
    // figure moved are signalled; their texts are made when they are next painted.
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
    // The name as last written: a push that keeps it converts nothing.
    QByteArray m_firstName;
    bool m_nameWritten = false;
};

// The account grid's cells. Rows 1 to 7 of the value column hold the customer's figures as
// figures (the raw-value role); their texts are made when read: two decimals with thousands
// separators, the risk rate with "%" after it, and a dash without "%" for a figure that is not
// a number.
class TZKAccountInfoModel final : public TZKColGridModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKAccountInfoModel)

public:
    using TZKColGridModel::TZKColGridModel;
    // Stores the figures of rows 1 to 7 (Values[0] is not used) and signals the rows whose figure
    // moved as one change; a figure that keeps its value signals nothing. When the default
    // locale changed since the last call, every figure's text is made again.
    void WriteFigures(const double (&Values)[TZKAccountInfoGrid::RowCount]);

protected:
    QString ValueText(int DataCol, int DataRow, double Value) const override;
    int ValueChars(int DataCol, int DataRow, double Value) const override;

private:
    mutable TNumberTexts m_numbers;
};
