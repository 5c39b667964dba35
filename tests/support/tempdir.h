#pragma once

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

} // namespace vlmtest
