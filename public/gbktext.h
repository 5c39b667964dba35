#pragma once

#include <QByteArray>
#include <QString>

// Where 8-bit text (GBK bytes from records, files and the text table) meets a widget.
QString FromGbk(const QByteArray &bytes);
QByteArray ToGbk(const QString &text);
