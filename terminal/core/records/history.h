#pragma once

#include "public/collectionex.h"

#include <QByteArray>

class TFieldDefs;

// One closed trade.
class TCustHistoryItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    qint32 AMOUNT = 0;
    QByteArray Checksum;
    QByteArray CLOSEBILLID; // id of the closing order
    double CLOSEDT = 0;     // date-time
    double CLOSEPRICE = 0;
    double Comm = 0;
    qint32 CommSett = 0;
    QByteArray CompId;
    QByteArray CUSTID;
    QByteArray CustName;
    double DUNIT = 0;
    qint32 FID = 0;
    qint32 ITYPE = 0; // side of the closed position: 0 sell, 1 buy
    qint32 LEVERAGE = 0;
    double Limit = 0;
    double MTMPL = 0; // realised profit and loss
    double Netpl = 0;
    QByteArray OPENBILLID; // id of the position
    double OPENDT = 0;     // date-time
    double OPENPRICE = 0;
    qint32 PIPS = 0;
    double Prms = 0;
    qint32 QTY = 0;
    qint32 reserved_1 = 0;
    qint32 reserved_2 = 0;
    QByteArray reserved_3;
    QByteArray reserved_4;
    double reserved_5 = 0;
    double reserved_6 = 0;
    qint32 STATE = 0;
    double Stop = 0;
    QByteArray SYMBOL;
    qint32 UNITSIZE = 0;
};

// Closed trades: the history grid's list and the rows of the customer report.
class TCustHistorys final : public TCollectionOf<TCustHistoryItem>
{
public:
    static void DefineFields(TFieldDefs &FieldDefs);
};
