#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <string>
#include <type_traits>

// The program's log: a plain-text file next to the program file, named like it with ".log"
// ("vlmterm.log", "vlmupd.log"). One line per call:
//
//     2024-05-17 14:03:22;<message>\r\n
//
// The message is written unchanged (8-bit text, GBK). No levels, no rotation; the file is
// opened and closed for every line so it can be read or deleted while the program runs.
// Logging never throws and never reports: a line that cannot be written is lost.
//
//     Log("TClientSocket connect failed");
//     LogFmt("%s  %s  Not enough buf  Count: %d  maxlen: %d)", ClassName(), "WriteToBuf", n, max);
//
// LogFmt substitutes %s, %d, %u, %x, %f, %g ... in order, each taking the next argument of any
// of the types below (the placeholder picks the form of a number; a text ignores it). It is
// type-safe: a missing argument leaves the placeholder as it stands, "%%" gives "%".

QString GetLogFileName();
void Log(const QByteArray &Msg);
void Log(const QString &Msg); // encoded as GBK
inline void Log(const char *Msg)
{
    Log(QByteArray(Msg));
}
// Appends one timestamped line to FileName (the worker of Log).
void AppendLine(const QString &FileName, const QByteArray &Msg);

// Sends the log of this process to another file for as long as the object lives (tests, and
// a program that must keep its log elsewhere). Not for concurrent use.
class LogFileRedirect final
{
public:
    explicit LogFileRedirect(const QString &fileName);
    ~LogFileRedirect();
    LogFileRedirect(const LogFileRedirect &) = delete;
    LogFileRedirect &operator=(const LogFileRedirect &) = delete;

private:
    QString m_previous;
};

// One argument of LogFmt.
class LogArg final
{
public:
    enum class Type { Signed, Unsigned, Float, Text };

    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0> LogArg(T v)
    {
        if constexpr (std::is_signed_v<T>) {
            m_type = Type::Signed;
            m_int = qint64(v);
        } else {
            m_type = Type::Unsigned;
            m_uint = quint64(v);
        }
    }
    LogArg(bool v) : m_type(Type::Signed), m_int(v ? 1 : 0) {}
    LogArg(double v) : m_type(Type::Float), m_float(v) {}
    LogArg(float v) : m_type(Type::Float), m_float(v) {}
    LogArg(long double v) : m_type(Type::Float), m_float(double(v)) {}
    LogArg(const char *v) : m_type(Type::Text), m_text(v) {}
    LogArg(const QByteArray &v) : m_type(Type::Text), m_text(v) {}
    LogArg(const std::string &v) : m_type(Type::Text), m_text(QByteArray::fromStdString(v)) {}
    LogArg(const QString &v);

    // The argument formatted for one placeholder (spec such as "%5.2f" or "%s").
    QByteArray Format(const QByteArray &placeholder) const;

private:
    Type m_type;
    qint64 m_int = 0;
    quint64 m_uint = 0;
    double m_float = 0;
    QByteArray m_text;
};

QByteArray FormatLogText(const char *Fmt, std::initializer_list<LogArg> Args);

template <class... A> void LogFmt(const char *Fmt, const A &...Args)
{
    Log(FormatLogText(Fmt, {LogArg(Args)...}));
}
