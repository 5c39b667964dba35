#include "public/gui/openurl.h"

#include "public/tools.h"

#include <QDesktopServices>
#include <QUrl>

void OpenURL(const QString &address)
{
    const QString full = CompleteURL(address);
    if (full.isEmpty())
        return;
    // The desktop opens it with the argument list it knows; no shell sees the address.
    QDesktopServices::openUrl(QUrl(full, QUrl::TolerantMode));
}
