#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The exceptions of the foundation. They are thrown inside the encoder and the ini loader and
// caught at the boundaries that turn them into a False result (buffer decoding, list loading);
// no exception is meant to cross the event loop.
//
//   Exception        the general error, carrying a ready message text
//   EReadError       "Stream read error": a read ran past the end of the data
//   EPropertyError   "Property %s does not exist": a field looked up by name is missing
//   EFileError       a file that cannot be opened or created
class Exception : public std::runtime_error
{
public:
    explicit Exception(const QByteArray &message);
    explicit Exception(const QString &message);

    // The message as text (UTF-8 inside what()).
    QString Message() const;
};

class EReadError : public Exception
{
public:
    EReadError();
};

class EPropertyError : public Exception
{
public:
    explicit EPropertyError(const QByteArray &propertyName);
};

class EFileError : public Exception
{
public:
    using Exception::Exception;
};
