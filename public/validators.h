#pragma once

#include <QChar>
#include <QString>

// Input checks of the registration window.

// A digit or one of the letters A-X / a-x (Y and Z are refused in either case).
bool IsIdChar(QChar c);
// Exactly 18 identity-card characters.
bool IsValidIdCard(const QString &s);
// A digit or the minus sign.
bool IsPhoneChar(QChar c);
// At least 7 phone characters.
bool IsValidPhone(const QString &s);
