// The same probe through the module's folder, which the Qt include root makes reachable from
// every library: only the wall's header stops it.
#include <QtWidgets/QWidget>

int WallProbe()
{
    return sizeof(QWidget);
}
