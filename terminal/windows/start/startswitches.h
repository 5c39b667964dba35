#pragma once

#include <QString>
#include <QStringList>

// The terminal's start switches. A switch is a whole command-line parameter: one of the prefix
// characters "-", "/" or "\" followed by the switch name, compared without regard to letter
// case ("-debug", "/Debug", "\DEBUG"). Anything after the name makes it another parameter.
//
//   DEBUG   the terminal runs; DebugRun is set (server settings from "CntConfig.ini")
//   VLMUM   the terminal runs (the updater starts it so)
//
// Without either switch the terminal ends at once, showing nothing. Arguments are the
// parameters without the program name.

// True when one of Arguments is the switch Name with one of the three prefixes.
bool HasStartSwitch(const QStringList &Arguments, const QString &Name);
bool IsDebugRun(const QStringList &Arguments);
bool IsUpdaterRun(const QStringList &Arguments);
// The terminal runs only when started with one of its switches.
bool ShouldRun(const QStringList &Arguments);
