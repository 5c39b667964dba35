#pragma once

#include <QFont>

#include <vector>

class TZKColGridModel;
struct TGridCell;
class QFontMetrics;

// The width policy of a grid's columns, apart from any view: what each column is set to (its
// design width and an optional maximum), what its texts need, and what the user dragged; from
// these the widths shown for a given room.
//
//   - A column's set width, capped by its maximum, is what it shows by default.
//   - With fitting on, a column is never narrower than its texts (TextWidth), the set width
//     being a minimum; the fitted width is bounded by MaxFitWidth, so an
//     absurd figure shows as "#" marks instead of widening the grid without end.
//   - A width the user dragged stays as dragged, narrower than the texts or not.
//   - With filling on, the last column takes the room the others leave; with stretching on, the
//     columns without a maximum share it in proportion to their widths.
class TGridColumnWidths final
{
public:
    // No fitted column grows past this (pixels): about sixty digits of a grid font.
    static constexpr int MaxFitWidth = 480;

    int Count() const { return int(m_set.size()); }
    // New columns get Width; existing ones keep theirs.
    void Resize(int Count, int Width);

    // The column's set width and maximum (0: none); the user's width is forgotten.
    void Set(int Col, int Width, int MaxWidth);
    int Width(int Col) const;
    int MaxWidth(int Col) const;
    // The user dragged the column to Width: the column's width from now on. False when the
    // maximum refuses it (the caller puts the column back to the maximum).
    bool UserResized(int Col, int Width);
    bool IsUserWidth(int Col) const;

    bool Fit() const { return m_fit; }
    void SetFit(bool Fit) { m_fit = Fit; }
    bool Fill() const { return m_fill; }
    void SetFill(bool Fill) { m_fill = Fill; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool Stretch) { m_stretch = Stretch; }

    // The width the texts of a column need, margins included (0 while fitting is off).
    int TextWidth(int Col) const;
    void SetTextWidth(int Col, int Width);
    // Widens the need of a column to Width when that is more; true when it grew.
    bool GrowTextWidth(int Col, int Width);

    // Sum of the set widths plus Extra.
    int SetWidthSum(int Extra) const;
    // The widths to show in a viewport Room pixels wide.
    std::vector<int> Layout(int Room) const;

    // Pixels of a cell that its text does not get: the margins left and right and the line.
    static constexpr int CellTextMargin = 6;
    // The width a header text needs in its font.
    static int HeaderNeed(const QString &Header, const QFont &Font);
    // The width one cell's text and picture need in the metrics of its font, margins included
    // (0 for an empty cell).
    static int CellNeed(const TGridCell &Cell, const QFontMetrics &Metrics);
    // The width every cell of a data column needs (the widest), margins included: one pass over
    // the rows in which only a text that may beat the widest so far is shaped.
    static int ColumnNeed(const TZKColGridModel &Model, int DataCol, const QFont &CellFont);

private:
    int fitted(int Col) const;

    std::vector<int> m_set;
    std::vector<int> m_max;  // 0: no limit
    std::vector<int> m_text; // see TextWidth
    std::vector<bool> m_user;
    bool m_fit = false;
    bool m_fill = false;
    bool m_stretch = false;
};
