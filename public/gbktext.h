#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The one conversion between the 8-bit text of records, files and the text table (GBK bytes)
// and QString, used wherever such text meets a widget, a file that is not GBK or a Qt call.
// Decoding is stateless: a character cut off at the end becomes a replacement character
// rather than disappearing.
QString FromGbk(QByteArrayView bytes);
QByteArray ToGbk(QStringView text);
// True when every character of Text has a GBK code: ToGbk would write "?" for the others.
bool IsGbkText(QStringView text);
