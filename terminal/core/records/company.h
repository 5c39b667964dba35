#pragma once

#include "public/collectionex.h"

#include <QByteArray>

class TFieldDefs;

// An agent company. The terminal reads CompId, QtyList and Online; the account reports show
// the root company's fields; rates and limits are carried.
class TCompanyItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    QByteArray AccountId;
    QByteArray Address;
    QByteArray CheckSum;
    QByteArray CName; // company name
    double Comm = 0;
    double COMMRATE = 0;
    QByteArray CompId;
    qint32 CType = 0;
    QByteArray CustIdPrefix;
    double dtLogin = 0;  // date-time
    double dtLogout = 0; // date-time
    double dtOpen = 0;   // date-time
    QByteArray Email;
    QByteArray Fax;
    qint32 Grade = 0;
    QByteArray HomePage;
    QByteArray IPLogin;
    QByteArray Linker; // contact person
    double Mnmt = 0;
    QByteArray Mobile;
    double MrgLimit = 0;
    double MrgLimitRate = 0;
    double MRGRATE = 0;
    double MTMPLRATE = 0;
    qint32 Online = 0; // 1 while a company login is active
    QByteArray OrderIdPrefix;
    QByteArray Password; // never reaches a report or an export
    QByteArray PCompID;  // parent company
    QByteArray PCustIdPrefix;
    QByteArray POrderIdPrefix;
    QByteArray PostCode;
    QByteArray QtyList; // order quantities in quantity units, ";"-separated; empty: built-in list
    qint32 reserved_1 = 0;
    qint32 reserved_2 = 0;
    QByteArray reserved_3;
    QByteArray reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    QByteArray ShortName;
    qint32 state = 0;
    double TAXRATE = 0;
    QByteArray Tel;
};

// Holder of the report field definitions of the company record.
class TCompanys final : public TCollectionOf<TCompanyItem>
{
public:
    static void DefineFields(TFieldDefs &FieldDefs);
};
