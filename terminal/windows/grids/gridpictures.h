#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the grids and the quote tiles, from the window library's resources:
//
//     GridPicture(QStringLiteral(":/bitmaps/ARROW_UP3"))   // 18 x 19, history grid
//     GridPicture(QStringLiteral(":/tick/tick_up"))        // 198 x 105, quote tiles
//
// The library is static, so its resources are registered on first use here rather than by a
// static initialiser that the linker might drop. A missing picture gives a null pixmap.
QPixmap GridPicture(const QString &Path);
