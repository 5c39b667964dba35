// Compiled against a library limited to Qt Core and Network to prove that Qt Gui is out of reach.
#include <QtGui/QImage>

int WallProbe()
{
    return sizeof(QImage);
}
