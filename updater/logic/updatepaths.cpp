#include "updater/logic/updatepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace UpdatePaths {
namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsGbkLead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

// GBK as code page 936 has it: ASCII, the single byte 0x80, or a lead byte 0x81-0xFE followed
// by a trail byte 0x40-0xFE other than 0x7F.
bool IsGbk(const QByteArray &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x80)
            continue;
        if (c == 0xFF || i + 1 == text.size())
            return false;
        const auto t = static_cast<unsigned char>(text[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
    }
    return true;
}

// A GBK lead byte right before "\" or "/": the server meant a double-byte character there, but
// the byte after the lead is a separator on every file system the name goes to. Such a name
// says two different things to two readers, so the entry is refused.
bool SeparatorAfterLead(const QByteArray &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (!IsGbkLead(static_cast<unsigned char>(text[i])))
            continue;
        if (IsSeparator(text[i + 1]))
            return true;
        ++i; // the trail byte
    }
    return false;
}

bool HasControlChar(const QByteArray &text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

// Checks one of the two list fields on its own; Parts receives its non-empty parts.
bool CheckField(const char *field, const QByteArray &value, QStringList &parts, QString &why)
{
    const QString name = QString::fromLatin1(field);
    if (HasControlChar(value)) {
        why = name + QStringLiteral(" holds a control character");
        return false;
    }
    if (SeparatorAfterLead(value)) {
        why = name + QStringLiteral(" holds a separator right after a GBK lead byte");
        return false;
    }
    if (!value.isEmpty() && IsSeparator(value.front())) {
        why = name + QStringLiteral(" is an absolute path or a network share");
        return false;
    }
    if (value.contains(':')) {
        why = name + QStringLiteral(" names a drive");
        return false;
    }
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    for (const QByteArray &raw : SplitParts(value)) {
        if (raw == "..") {
            why = name + QStringLiteral(" holds a \"..\" part");
            return false;
        }
        if (raw.isEmpty() || raw == ".")
            continue;
        const QString part = IsGbk(raw) ? decoder.decode(raw) : QString();
        if (part.isEmpty() || !decoder.isValid() || decoder.hasError() || part.contains(QChar::ReplacementCharacter)) {
            why = name + QStringLiteral(" is not GBK text");
            return false;
        }
        parts << part;
    }
    return true;
}

bool IsInside(const QString &canonicalFolder, const QString &canonicalPath)
{
    return canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

QList<QByteArray> SplitParts(const QByteArray &path)
{
    QList<QByteArray> parts;
    QByteArray current;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (IsSeparator(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

bool LocalName(const QString &programFolder, const QByteArray &desPath, const QByteArray &fileName, QString &localName,
               QString &why)
{
    if (desPath == "." || desPath == "..") {
        why = QStringLiteral("DesPath is \"%1\"").arg(QString::fromLatin1(desPath));
        return false;
    }
    const QByteArray lastPart = SplitParts(fileName).constLast();
    if (lastPart.isEmpty() || lastPart == "." || lastPart == "..") {
        why = QStringLiteral("FileName does not end in a file name");
        return false;
    }
    QStringList parts;
    if (!CheckField("DesPath", desPath, parts, why) || !CheckField("FileName", fileName, parts, why))
        return false;

    const QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty()) {
        why = QStringLiteral("the program folder does not exist");
        return false;
    }
    const QString joined = folder + QLatin1Char('/') + parts.join(QLatin1Char('/'));

    // The deepest part of the path that exists (a link counts, even a broken one) must resolve
    // inside the program folder; the parts below it do not exist, so they hold no link.
    QString probe = joined;
    while (probe.size() > folder.size()) {
        const QFileInfo info(probe);
        if (info.exists() || info.isSymLink()) {
            const QString resolved = info.canonicalFilePath();
            if (resolved.isEmpty() || !IsInside(folder, resolved)) {
                why = QStringLiteral("the path leads out of the program folder through a link");
                return false;
            }
            break;
        }
        probe = QFileInfo(probe).path();
    }
    localName = joined;
    return true;
}

bool RemoteName(const QByteArray &sourcePath, const QByteArray &fileName, QByteArray &remote, QString &why)
{
    if (HasControlChar(sourcePath) || HasControlChar(fileName)) {
        why = QStringLiteral("the server path holds a control character");
        return false;
    }
    if (SeparatorAfterLead(sourcePath + '\\' + fileName)) {
        why = QStringLiteral("the server path holds a separator right after a GBK lead byte");
        return false;
    }
    QList<QByteArray> parts;
    for (const QByteArray &part : SplitParts(sourcePath + '\\' + fileName)) {
        if (!part.isEmpty())
            parts << part;
    }
    if (parts.isEmpty()) {
        why = QStringLiteral("the server path is empty");
        return false;
    }
    remote = parts.join('/');
    return true;
}

} // namespace UpdatePaths
