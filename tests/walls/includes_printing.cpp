// Printing belongs to the window layers as well.
#include <QtPrintSupport/QPrinter>

int WallProbe()
{
    return sizeof(QPrinter);
}
