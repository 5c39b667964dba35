/*
 * Formats log messages and appends them to a file. LogFmt passes its arguments to FormatLogText,
 * which walks the format and lets each LogArg render itself for its placeholder; the result goes
 * through Log, which asks GetLogFileName for the target, to AppendLine. The redirected name is
 * shared by the whole process without a lock.
 */
#include "public/log.h"

#include "public/gbktext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// The file that LogFileRedirect puts in place of the program's log.
QString &redirectedFile()
{
    // Built on the first call, so a line logged while other static objects are still being
    // constructed finds a valid string.
    static QString name;
    return name;
}

QString programFile()
{
    // applicationFilePath needs the application object; before that exists, the Linux link to the
    // running executable is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QString GetLogFileName()
{
    // An empty name means "not redirected", so a LogFileRedirect made with an empty name selects
    // the program's own log.
    if (!redirectedFile().isEmpty())
        return redirectedFile();
    const QFileInfo program(programFile());
    const QString base = program.fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is not taken as an extension: "vlmterm.bin" gives "vlmterm", ".term"
    // stays ".term".
    const QString stem = dot > 0 ? base.left(dot) : base;
    return program.absolutePath() + QLatin1Char('/') + stem + QStringLiteral(".log");
}

void AppendLine(const QString &FileName, const QByteArray &Msg)
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1() + ';' + Msg + "\r\n";
    file.write(line);
    file.close();
}

void Log(const QByteArray &Msg)
{
    AppendLine(GetLogFileName(), Msg);
}

void Log(const QString &Msg)
{
    Log(ToGbk(Msg));
}

// The old name is saved before the body replaces it. Nested redirects must end in reverse order,
// or an outer name is restored too early.
LogFileRedirect::LogFileRedirect(const QString &fileName) : m_previous(redirectedFile())
{
    redirectedFile() = fileName;
}

LogFileRedirect::~LogFileRedirect()
{
    redirectedFile() = m_previous;
}

LogArg::LogArg(const QString &v) : m_type(Type::Text)
{
    m_text = ToGbk(v);
}

QByteArray LogArg::Format(const QByteArray &placeholder) const
{
    const char conv = placeholder.isEmpty() ? 's' : placeholder.back();
    // The flags, width and precision of the placeholder, without its length modifiers.
    QByteArray spec = placeholder.left(placeholder.size() - 1);
    // The length written in the format is dropped because the stored value is 64 bits wide: "%5hd"
    // shrinks to "%5" and is printed as "%5lld".
    while (!spec.isEmpty() && QByteArrayView("hlLqjzt").contains(spec.back()))
        spec.chop(1);
    char buf[128];
    auto print = [&](const QByteArray &f, auto value) {
        // snprintf returns the length it wanted, so "%200d" gives 200 and the result is cut to the
        // 127 characters that fit.
        const int n = std::snprintf(buf, sizeof buf, f.constData(), value);
        return n < 0 ? QByteArray() : QByteArray(buf, std::min<int>(n, sizeof buf - 1));
    };
    const bool wantsFloat = QByteArrayView("fFeEgGaA").contains(conv);
    const bool wantsInt = QByteArrayView("diouxXc").contains(conv);
    switch (m_type) {
    case Type::Text: return m_text;
    case Type::Float:
        if (wantsFloat)
            return print(spec + conv, m_float);
        return print(QByteArray("%.15g"), m_float);
    case Type::Signed:
        if (wantsFloat)
            return print(spec + conv, double(m_int));
        if (wantsInt && conv != 'c')
            return print(spec + "ll" + conv, (long long)m_int);
        // Reached for %s and %c, so 65 under "%c" prints "65" and not a letter.
        return QByteArray::number(m_int);
    case Type::Unsigned:
        if (wantsFloat)
            return print(spec + conv, double(m_uint));
        if (wantsInt && conv != 'c')
            return print(spec + "ll" + conv, (unsigned long long)m_uint);
        return QByteArray::number(m_uint);
    }
    return {};
}

QByteArray FormatLogText(const char *Fmt, std::initializer_list<LogArg> Args)
{
    const QByteArray fmt(Fmt ? Fmt : "");
    QByteArray out;
    out.reserve(fmt.size() + 32);
    auto arg = Args.begin();
    for (qsizetype i = 0; i < fmt.size();) {
        const char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        qsizetype j = i + 1;
        while (j < fmt.size() && QByteArrayView("-+ #0").contains(fmt[j]))
            ++j;
        while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9')
            ++j;
        if (j < fmt.size() && fmt[j] == '.') {
            ++j;
            while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9')
                ++j;
        }
        while (j < fmt.size() && QByteArrayView("hlLqjzt").contains(fmt[j]))
            ++j;
        // The argument is not used up here. Text before position j is copied and the character at
        // j is read afresh: "%5d" without an argument emits "%5", then "d" as ordinary text.
        if (j >= fmt.size() || !QByteArrayView("diouxXcfFeEgGaAs").contains(fmt[j]) || arg == Args.end()) {
            // Not a placeholder we fill: keep the text as it stands.
            out += fmt.mid(i, j - i);
            i = j;
            continue;
        }
        out += arg->Format(fmt.mid(i, j - i + 1));
        ++arg;
        i = j + 1;
    }
    return out;
}
