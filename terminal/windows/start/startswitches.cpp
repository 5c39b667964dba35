/*
 * Looks for a switch among the start parameters; the named checks go through HasStartSwitch, and
 * ShouldRun accepts either of them.
 */
#include "terminal/windows/start/startswitches.h"

bool HasStartSwitch(const QStringList &Arguments, const QString &Name)
{
    for (const QString &arg : Arguments) {
        // Exactly one prefix character more than the name: "--debug" fails for DEBUG, and front()
        // never meets an empty string.
        if (arg.size() != Name.size() + 1)
            continue;
        const QChar prefix = arg.front();
        if (prefix != u'-' && prefix != u'/' && prefix != u'\\')
            continue;
        if (QStringView(arg).mid(1).compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsDebugRun(const QStringList &Arguments)
{
    return HasStartSwitch(Arguments, QStringLiteral("DEBUG"));
}

bool IsUpdaterRun(const QStringList &Arguments)
{
    return HasStartSwitch(Arguments, QStringLiteral("VLMUM"));
}

bool ShouldRun(const QStringList &Arguments)
{
    return IsDebugRun(Arguments) || IsUpdaterRun(Arguments);
}
