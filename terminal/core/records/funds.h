#pragma once

#include "public/collectionex.h"

#include <QByteArray>
#include <QString>

#include <span>

class TFieldDefs;

// One cash movement.
class TCustFundItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    qint32 ACTIVE = 0;
    double AMOUNT = 0;    // the movement
    qint32 AUTODO = 0;    // booked automatically
    double BEFAMOUNT = 0; // balance before
    QByteArray BILLID;
    QByteArray BILLTYPE;
    double CLOSEPRICE = 0;
    QByteArray CompId;
    QByteArray CUSTID;
    QByteArray CustName;
    QByteArray DES;     // description
    double DTCLOSE = 0; // date-time
    double DTLOG = 0;   // date-time: booking time
    double DTOPEN = 0;  // date-time
    qint32 FID = 0;
    QByteArray FUNDTYPE;
    qint32 ITYPE = 0;
    double LASTAMOUNT = 0; // balance after
    double OPENPRICE = 0;
    qint32 QTY = 0;
    QByteArray STYPE; // fund type code
    QByteArray SYMBOL;
};

// Cash movements of a period.
class TCustFunds final : public TCollectionOf<TCustFundItem>
{
public:
    static void DefineFields(TFieldDefs &FieldDefs);
};

// One customer's fund summary over a period.
class TCustFundSummItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    double Amount_AD = 0;
    double Amount_CF = 0;
    double Amount_DP = 0;
    double Amount_DV = 0;
    double Amount_FC = 0;
    double Amount_PF = 0;
    double Amount_PL = 0;
    double Amount_WH = 0;
    double Balance = 0;       // current balance
    double Balance_End = 0;   // at the end of the period
    double Balance_Start = 0; // at its start
    QByteArray compid;
    QByteArray CompName;
    QByteArray CustId;
    QByteArray custname;
    double dtEnd = 0;   // date-time
    double dtStart = 0; // date-time
    double Equity = 0;
    qint32 HBillAmount = 0; // closed-trade totals of the period
    double HBillNum = 0;
    qint32 HBillQty = 0;
    qint32 iCustId = 0;
    double MTMpl = 0;
    QByteArray Sale; // sales agent
    double usedMrg = 0;
};

// Fund summaries of a period.
class TCustFundSumms final : public TCollectionOf<TCustFundSummItem>
{
public:
    static void DefineFields(TFieldDefs &FieldDefs);
};

// A fund type: its code (the STYPE values and the Amount_ suffixes) and display name.
struct TFundType
{
    QByteArray Code;
    QString Name;
};

// The fund types in display order: deposit, withdrawal, trading result, position interest,
// processing fee, financing charge, adjustment, dividend.
std::span<const TFundType> FundTypes();
// The display name of a code (without regard to case); empty for an unknown code.
QString FundTypeName(const QByteArray &Code);
