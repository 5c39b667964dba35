#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vlmtest {

// A scratch folder per test, removed with the object.
class ScratchDir final
{
public:
    ScratchDir() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Writes Bytes to Path (creating its folder); a failed write fails the running test.
void WriteFile(const QString &path, const QByteArray &bytes);
// The whole file, or IfMissing when it cannot be read.
QByteArray ReadFile(const QString &path, const QByteArray &ifMissing = {});

} // namespace vlmtest
