#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Starts the programs and opens the addresses of the tools and payment menus. Programs start
// from an argument list, never through a shell; addresses open through the desktop. Standard()
// does it for real; tests record what would start.
class TExternalLauncher
{
public:
    virtual ~TExternalLauncher() = default;

    // Opens a web address in the user's browser; False when the desktop could not.
    virtual bool OpenUrl(const QString &Address) = 0;
    // Starts Program with Arguments in WorkDir, detached; False when it could not start.
    virtual bool StartProgram(const QString &Program, const QStringList &Arguments, const QString &WorkDir) = 0;
    // The full path of the first of Names found on the search path; empty when none is.
    virtual QString FindProgram(const QStringList &Names) const = 0;
    virtual bool FileExists(const QString &Path) const = 0;

    static std::unique_ptr<TExternalLauncher> Standard();
};
