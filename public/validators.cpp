/*
 * Tests text one UTF-16 unit at a time against a character rule and a length rule; the length rule
 * also makes an empty string fail.
 */
#include "public/validators.h"

#include <algorithm>

bool IsIdChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'X') || (u >= u'a' && u <= u'x');
}

bool IsValidIdCard(const QString &s)
{
    return s.size() == 18 && std::all_of(s.begin(), s.end(), IsIdChar);
}

bool IsPhoneChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'-' || (u >= u'0' && u <= u'9');
}

bool IsValidPhone(const QString &s)
{
    return s.size() > 6 && std::all_of(s.begin(), s.end(), IsPhoneChar);
}
