/*
 * Keeps each message as bytes in std::runtime_error; Message() reads them as UTF-8, which is what
 * QString::toStdString writes, so QByteArray messages need that encoding too.
 */
#include "public/exception.h"

Exception::Exception(const QByteArray &message) : std::runtime_error(message.toStdString()) {}

Exception::Exception(const QString &message) : std::runtime_error(message.toStdString()) {}

QString Exception::Message() const
{
    return QString::fromUtf8(what());
}

EReadError::EReadError() : Exception(QByteArrayLiteral("Stream read error")) {}

EPropertyError::EPropertyError(const QByteArray &propertyName)
    : Exception(QByteArrayLiteral("Property ") + propertyName + QByteArrayLiteral(" does not exist"))
{
}
