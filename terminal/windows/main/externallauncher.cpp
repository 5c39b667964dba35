/*
 * Carries out the launcher interface with Qt's desktop, process and path services; it keeps no
 * state, and failures come back as false or an empty path.
 */
#include "terminal/windows/main/externallauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

class DesktopLauncher final : public TExternalLauncher
{
public:
    // Strict parsing makes a malformed address an invalid QUrl instead of letting Qt repair it
    // into something else.
    bool OpenUrl(const QString &Address) override { return QDesktopServices::openUrl(QUrl(Address, QUrl::StrictMode)); }
    bool StartProgram(const QString &Program, const QStringList &Arguments, const QString &WorkDir) override
    {
        return QProcess::startDetached(Program, Arguments, WorkDir);
    }
    QString FindProgram(const QStringList &Names) const override
    {
        // The order of Names is the order of preference: the first one found wins, even if later
        // ones exist too.
        for (const QString &name : Names) {
            const QString path = QStandardPaths::findExecutable(name);
            if (!path.isEmpty())
                return path;
        }
        return {};
    }
    bool FileExists(const QString &Path) const override
    {
        const QFileInfo info(Path);
        // A folder of that name does not count, because isFile() is false for it.
        return info.exists() && info.isFile();
    }
};

} // namespace

std::unique_ptr<TExternalLauncher> TExternalLauncher::Standard()
{
    return std::make_unique<DesktopLauncher>();
}
