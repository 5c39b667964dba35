#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through a temporary file that is renamed over the old one only when
// every byte reached the disk, so a failed save (full disk, size limit, no rights) leaves the
// previous file as it was. Returns False and the reason in *error when the file could not be
// written.
//
// QSaveFile alone is not enough: it can rename a temporary file whose buffered tail failed to
// reach the disk, so the write is flushed and checked before the commit.
bool SaveFileContents(const QString &fileName, const QByteArray &data, QString *error = nullptr);
