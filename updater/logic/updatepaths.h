#pragma once

#include <QByteArray>
#include <QString>

// Names from the update list come from the server and are checked before anything is touched.
// "\" and "/" both separate parts, whatever byte precedes them; a name in which one follows a
// GBK lead byte (so that a reader taking the pair for one character would see no separator) is
// refused.
namespace UpdatePaths {

// The local file for an entry: the program folder, DesPath and FileName joined. Refused (false,
// Why set) when DesPath or FileName is absolute, names a drive or a network share, holds a ".."
// part or a control character, is not GBK text, when DesPath is "." or ".." or FileName does
// not end in a file name, or when the existing part of the path leads (through links) out of
// the program folder.
bool LocalName(const QString &programFolder, const QByteArray &desPath, const QByteArray &fileName, QString &localName,
               QString &why);

// The name of an entry's file on the server: SourcePath and FileName with one "/" between the
// parts, relative to the login folder. Refused when it holds a control character (which could
// end the FTP command early) or no part at all.
bool RemoteName(const QByteArray &sourcePath, const QByteArray &fileName, QByteArray &remote, QString &why);

// The parts of an 8-bit path between its separators ("\" and "/"), empty parts included.
QList<QByteArray> SplitParts(const QByteArray &path);

} // namespace UpdatePaths
