#pragma once

#include "public/softdistribution.h"

#include <QImage>
#include <QString>

// The image of a distribution picture, read by Qt's reader for its format. A null image for an
// empty picture or one of no known format; a null image and error text when the reader rejects
// the data.
QImage DecodeDistPicture(const TDistPicture &picture, QString *error = nullptr);
