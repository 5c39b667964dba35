// Compiled against a widget-free library to prove that it cannot reach the widget headers.
#include <QWidget>

int WallProbe()
{
    return sizeof(QWidget);
}
