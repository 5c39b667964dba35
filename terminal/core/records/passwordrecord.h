#pragma once

#include <QByteArray>
#include <QtGlobal>

// The payload of the password change: 41 bytes.
//
//     0  20 bytes  customer id, NUL-terminated (at most 19 characters), zero-filled
//    20   1 byte   kind of password (0: the account password)
//    21  20 bytes  the new password key, NUL-terminated, zero-filled
//
// A text that does not fit its 20 bytes with the terminator, or holds a NUL of its own, is
// refused instead of cut: a cut customer id could name another account.
class TPasswordRecord final
{
public:
    static constexpr int Size = 41;
    static constexpr int FieldSize = 20;
    static constexpr int KindOffset = 20;
    static constexpr int KeyOffset = 21;

    // The 41 bytes; False (Out untouched) when CustId or NewKey does not fit.
    static bool Build(const QByteArray &CustId, quint8 Kind, const QByteArray &NewKey, QByteArray &Out);
    // True when Text fits one 20-byte field with its terminator.
    static bool Fits(const QByteArray &Text);
};
