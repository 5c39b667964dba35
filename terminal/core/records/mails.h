#pragma once

#include "public/collectionex.h"

#include <QByteArray>

// One broadcast message.
class TMailItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    QByteArray content; // message body
    qint32 cType = 0;   // content type
    double dt = 0;      // date-time of the message
    double dtEnd = 0;   // date-time: end of the display period
    double dtStart = 0; // date-time: its start
    qint32 FId = 0;
    qint32 itype = 0;
    QByteArray mailfrom;
    QByteArray mailto;
    QByteArray remark;
    qint32 sendok = 0;
    qint32 state = 0;
    QByteArray subject;
};

// Broadcast messages of the session, appended by the mail push.
class TMails final : public TCollectionOf<TMailItem>
{};
