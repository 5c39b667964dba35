#include "terminal/windows/grids/gridpictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void registerGridResources()
{
    Q_INIT_RESOURCE(grids);
}

QPixmap GridPicture(const QString &Path)
{
    static const bool registered = (registerGridResources(), true);
    Q_UNUSED(registered);
    QPixmap picture;
    picture.load(Path);
    return picture;
}
