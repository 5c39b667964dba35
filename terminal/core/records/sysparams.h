#pragma once

#include "public/collectionex.h"

#include <QByteArray>

// Names of the server parameters that the terminal reads.
namespace SysParamNames {
inline constexpr char ServerTimeZone[] = "ServerTimeZone";
inline constexpr char PendBillUseMrg[] = "PendBillUseMrg";
inline constexpr char BatchCloseAll[] = "BatchCloseAll";
inline constexpr char DisablePendBill[] = "DisablePendBill";
inline constexpr char AccountForceSell[] = "Account_ForceSell";
inline constexpr char SYSBalancePF[] = "SYSBalancePF";
} // namespace SysParamNames

// One server parameter: a named text value the server decides.
class TSYSParamItem final : public TCollectionDBItem
{
public:
    VLM_DECLARE_FIELDS
    QByteArray ParamId;    // lookup key, compared without regard to case
    QByteArray ParamValue; // the value as text
    qint32 State = 0;      // 1: in force; anything else makes the getters answer the default
};

// The server parameters of the session. The session replaces the whole content from the
// parameter reply and from every parameter push; the getters answer typed questions with a
// caller-supplied default for anything missing, inactive or malformed.
class TSYSParams final : public TCollectionOf<TSYSParamItem>
{
public:
    TSYSParams();

    // Server time zone in whole hours east of UTC, cached by GetServerTimeZone; 0 = not read
    // yet. Not on the wire and not reset when the content is replaced.
    qint32 TimeZone = 0;
    // The local standard time zone in whole hours east of UTC, taken at creation.
    qint32 LocalOffset = 0;

    // The first parameter whose ParamId matches (without regard to case), under the lock.
    bool FindParam(const QByteArray &ParamId, TSYSParamItem *&Item) const;

    // A parameter in force is True exactly when its value is the text "1".
    bool GetBoolParam(const QByteArray &ParamId, bool Default) const;
    // A parameter in force read as a decimal integer; text that is not one gives Default.
    int GetIntParam(const QByteArray &ParamId, int Default) const;
    // Value := Default, then the value of a parameter in force (which may be empty).
    void GetStrParam(const QByteArray &ParamId, const QByteArray &Default, QByteArray &Value) const;

    // "ServerTimeZone" (default -5); the first non-zero answer is kept for the session.
    int GetServerTimeZone();
    // A local date-time (days since 30 December 1899) on the server's clock.
    double LocalToServerTime(double LocalTime);
    double GetServerNow();

private:
    // The parameter's value when it is in force.
    bool CountedValue(const QByteArray &ParamId, QByteArray &Value) const;
};
