#pragma once

#include <QImage>
#include <QString>

// The chart's icons "IC1" ... "IC21" (16 x 16, resources of this library), ready to draw: the
// colour of each icon's bottom-left pixel is transparent.
class ChartIcons final
{
public:
    // The icon of that name; a null image when there is no such icon.
    static QImage Load(const QString &name);
};
