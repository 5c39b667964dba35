#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>

// How the position, pending-order and history grids write a record's values into cells.

// Dates and times of the trade grids: "2026.12.17 09:30".
QString BillDateFormat();
inline constexpr char BillDateSeparator = '.';

// The side of a trade (itype 0 sells, any other value buys): its text-table key ("Sell" or
// "Buy") and built-in text.
struct TGridText
{
    QByteArray Key;
    QString Default; // empty for a type that shows no text
};
TGridText SideText(qint32 itype);

// The type of a pending order, by its side and its exact stype: "BuyES", "BuyEL", "SellES" or
// "SellEL" with their built-in texts; an empty key for any other stype ("CT", "es", ...).
TGridText PendTypeText(qint32 itype, const QByteArray &stype);

// The built-in column titles of the positions and pending-order grids (13 columns; empty
// beyond them).
QString BillGridTitle(int DataCol);
// Columns 0 and 1 of the trade grids are left-aligned, the others right-aligned.
Qt::Alignment BillGridAlignment(int DataCol);
