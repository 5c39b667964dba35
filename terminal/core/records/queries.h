#pragma once

#include "public/collectionex.h"

#include <QByteArray>

// The query of the position and history requests; never kept in a list.
class TCustBill_Query final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    qint32 BillState = 0; // 1 open positions, 2 pending orders; for history the state asked for
    QByteArray CompId;    // empty in the terminal's queries
    QByteArray CustId;
    qint32 CustiType = 0; // account type filter, -1 = all
    double dtEnd = 0;     // date-time
    double dtStart = 0;   // date-time
    qint32 subCust = 0;   // 1: include the customer's sub-accounts
    QByteArray Symbol;    // empty: all
};

// The query of the fund summary and cash movement requests.
class TCustFund_Query final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    QByteArray CompId; // the customer's company, or "ROOT" for the dividend query
    QByteArray CustId;
    qint32 CustiType = 0; // the customer's account type
    double dtEnd = 0;     // date-time
    double dtStart = 0;   // date-time
    qint32 ProState = 0;
    QByteArray stype; // fund type code; empty: all types
    qint32 SubCust = 0;
};
