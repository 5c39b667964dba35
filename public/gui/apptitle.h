#pragma once

#include <QString>

// The program's title (the distribution's program name): the caption of message boxes that have
// no caption of their own and of windows named after the program.
//
// It is deliberately not Qt's application display name: the platform appends that name to every
// window title ("… — name"), and the windows' titles are exactly their captions.
void SetAppTitle(const QString &Title);
// "Velmora" until a title is set.
QString AppTitle();
