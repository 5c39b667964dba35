/*
 * Holds the server's named text settings and answers typed questions about them. The getters for
 * flags, integers and strings go through one lookup that finds the entry by name and accepts it
 * only when its State is 1, then they convert the text or fall back to the caller's default. The
 * time functions build on the integer getter and shift local time to the server's zone.
 */
#include "terminal/core/records/sysparams.h"

#include "public/tools.h"
#include "terminal/core/records/recordkeys.h"

#include <QMutexLocker>

#include <limits>

VLM_DEFINE_FIELDS(TSYSParamItem, TCollectionDBItem, VLM_FIELD(ParamId), VLM_FIELD(ParamValue), VLM_FIELD(State))

namespace {

// Optional sign and decimal digits, nothing else, within the 32-bit range.
bool ParseDecimalInt(const QByteArray &text, int &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty text and a lone sign end here, so "-" is not read as 0.
    if (i == text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // The limit is 2147483648, one above the largest int, so that "-2147483648" gets through.
        // Testing after each digit also keeps v far from 64-bit overflow, however long the text
        // is.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

} // namespace

TSYSParams::TSYSParams() : LocalOffset(GetLocalUTCOffset()) {}

bool TSYSParams::FindParam(const QByteArray &ParamId, TSYSParamItem *&Item) const
{
    QMutexLocker locker(&Mutex());
    for (int i = 0; i < Count(); ++i) {
        TSYSParamItem *p = Items(i);
        if (SameKeyText(p->ParamId, ParamId)) {
            Item = p;
            return true;
        }
    }
    return false;
}

bool TSYSParams::CountedValue(const QByteArray &ParamId, QByteArray &Value) const
{
    // Held over both the lookup and the copy, so the item cannot be replaced in between. FindParam
    // locks Mutex() again, so that mutex has to be recursive.
    QMutexLocker locker(&Mutex());
    TSYSParamItem *item = nullptr;
    if (!FindParam(ParamId, item) || item->State != 1)
        return false;
    Value = item->ParamValue;
    return true;
}

bool TSYSParams::GetBoolParam(const QByteArray &ParamId, bool Default) const
{
    QByteArray value;
    if (!CountedValue(ParamId, value))
        return Default;
    return value == "1";
}

int TSYSParams::GetIntParam(const QByteArray &ParamId, int Default) const
{
    QByteArray text;
    int value = 0;
    if (!CountedValue(ParamId, text) || !ParseDecimalInt(text, value))
        return Default;
    return value;
}

void TSYSParams::GetStrParam(const QByteArray &ParamId, const QByteArray &Default, QByteArray &Value) const
{
    Value = Default;
    QByteArray text;
    if (CountedValue(ParamId, text))
        Value = text;
}

int TSYSParams::GetServerTimeZone()
{
    // The default -5 is non-zero and so is kept as well: load the parameters before the first
    // call.
    if (TimeZone == 0)
        TimeZone = GetIntParam(SysParamNames::ServerTimeZone, -5);
    return TimeZone;
}

double TSYSParams::LocalToServerTime(double LocalTime)
{
    return ConvertTimeZone(LocalOffset, GetServerTimeZone(), LocalTime);
}

double TSYSParams::GetServerNow()
{
    return LocalToServerTime(NowDateTime());
}
