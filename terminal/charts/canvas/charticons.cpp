#include "terminal/charts/canvas/charticons.h"

#include "terminal/charts/canvas/chartcanvas.h"

static void InitIconResources()
{
    // The resources live in a static library: nothing would pull them in without this call.
    static const bool done = [] {
        Q_INIT_RESOURCE(chartcanvas);
        return true;
    }();
    (void)done;
}

QImage ChartIcons::Load(const QString &name)
{
    InitIconResources();
    const QImage icon(QStringLiteral(":/chart/icons/") + name + QStringLiteral(".png"));
    return TransparentOnBottomLeft(icon);
}
