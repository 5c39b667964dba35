#pragma once

// The broker lists compare their keys with the shared symbol comparison.
#include "public/symbolkey.h"

#include <QByteArray>

// The key under which ticks find a record's symbol: TickSymbolKey of a tick carrying that
// symbol. False for a symbol that no tick can carry (longer than 8 bytes or holding a NUL
// byte); an empty symbol is carried by a tick whose symbol field starts with a NUL.
inline bool TickKeyOfSymbol(const QByteArray &Symbol, quint64 &Key)
{
    if (Symbol.isEmpty()) {
        Key = 0;
        return true;
    }
    Key = SymbolKey(Symbol.constData(), Symbol.size());
    return Key != 0;
}

// What a text field of a record held when an index took it in. The mark shares the field's
// bytes, so they can neither be freed and their place reused nor be changed in place (a write
// to shared bytes copies them first): the same place and length mean the same text.
struct TKeyTextMark
{
    QByteArray Text;

    static TKeyTextMark Of(const QByteArray &Field) { return {Field}; }
    bool Marks(const QByteArray &Field) const
    {
        return Field.constData() == Text.constData() && Field.size() == Text.size();
    }
};
