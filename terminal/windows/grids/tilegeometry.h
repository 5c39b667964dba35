#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

// The measures of a quote tile and the pure rules behind its layout, its click areas and its
// large price digits, kept apart from painting so that each can be checked exactly.

inline constexpr int TileWidth = 198;
inline constexpr int TileHeight = 112;
inline constexpr int TileColumnStep = 199; // a tile and a one-pixel gap
inline constexpr int TileRowStep = 113;
inline constexpr int TileMargin = 3; // left and top of the first tile

// A rectangle given by its edges, the right and bottom ones outside: (L, T)-(R, B).
inline QRect EdgeRect(int L, int T, int R, int B)
{
    return QRect(L, T, R - L, B - T);
}

// Where each tile goes in a panel ClientWidth pixels wide, in tile order. Tradable[i] tells
// whether tile i can trade. With n := ClientWidth div 198 columns:
//   n = 2 with grouping  tradable tiles down column 0, the others down column 1, each in order;
//   n = 1                tradable tiles, then the others, down the one column;
//   otherwise            rows filled left to right in tile order; with n = 0 every tile
//                        stands alone in a row, from row 1 on.
std::vector<QPoint> TilePositions(int ClientWidth, const std::vector<bool> &Tradable, bool GroupTradable);

// The part of a tile of size Size under a point, areas excluding their right and bottom edges:
// sell (1, 20)-(w div 2, 70), buy (w div 2, 20)-(w-1, 70), chart box (w-20, 1)-(w-1, 20),
// title (1, 1)-(w-21, 20).
enum class TTileArea { None, Sell, Buy, Chart, Title };
TTileArea TileAreaAt(const QPoint &Pos, const QSize &Size);
QRect TileAreaRect(TTileArea Area, const QSize &Size);

// A price as the tile draws it: FormatPrice(Digit, Price) cut into a head in normal digits, a
// large part of two characters and, with 2 decimals or more, one small last digit:
// "1.23456" -> "1.23" "45" "6"; "1234.5" (1 decimal) -> "1234" ".5"; "1235" -> "12" "35".
struct TTilePrice
{
    QString Head;
    QString Large;
    QString Small;
};
TTilePrice SplitTilePrice(int Digit, double Price);
