/*
 * Builds the fixed-size password change payload, checking both texts before a byte is written.
 */
#include "terminal/core/records/passwordrecord.h"

#include <cstring>

bool TPasswordRecord::Fits(const QByteArray &Text)
{
    return Text.size() < FieldSize && !Text.contains('\0');
}

bool TPasswordRecord::Build(const QByteArray &CustId, quint8 Kind, const QByteArray &NewKey, QByteArray &Out)
{
    if (!Fits(CustId) || !Fits(NewKey))
        return false;
    // The zero fill supplies the terminators and the padding, since each copy brings only the
    // text's own bytes.
    QByteArray rec(Size, '\0');
    memcpy(rec.data(), CustId.constData(), size_t(CustId.size()));
    rec[KindOffset] = char(Kind);
    memcpy(rec.data() + KeyOffset, NewKey.constData(), size_t(NewKey.size()));
    Out = rec;
    return true;
}
