#pragma once

#include "public/gfx/tcolor.h"
#include "terminal/windows/grids/gridnumbers.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <limits>
#include <utility>

#include <vector>

// Where a cell's picture goes.
enum class TCellPicturePos { Centre, BeforeText };

// One column of a grid.
struct TGridColumnItemEx
{
    QString Header;
    Qt::Alignment Alignment = Qt::AlignLeft;
    Qt::Alignment HeaderAlignment = Qt::AlignLeft;
    QFont Font;
    QFont HeaderFont;
    TColor Color = clWindow;
    TColor FontColor = clWindowText;
    TColor HeaderFontColor = clWindowText;
    bool IsFlicker = false; // takes part in rise/fall colouring
};

struct TGridCell
{
    QString Text;
    QPixmap Picture;
    TCellPicturePos PicturePos = TCellPicturePos::Centre;
    // The figure the cell shows, for cells that show one (the raw-value role); NaN otherwise.
    double Value = std::numeric_limits<double>::quiet_NaN();
    bool HasValue = false;
    // Text does not show Value yet: it is made when the cell is next read (painted, measured or
    // asked for its text), so a figure that changes many times off screen is formatted once.
    bool Stale = false;
};

// The cells and columns of a grid. rowCount() is max(DataRowCount, 1) and columnCount()
// max(DataColCount, 1): an empty grid keeps one blank row on screen.
//
// Two roles per cell: Qt::DisplayRole is the text shown, RawValueRole the figure behind it (a
// double for a figure cell, the text for any other). A descendant whose figures change often
// (prices, profits) stores them with SetCellValue and says how a figure reads in ValueText;
// the text is made only when a cell is read, which for a grid on screen means when its row is
// painted.
class TZKColGridModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKColGridModel)

public:
    explicit TZKColGridModel(QObject *parent = nullptr);
    ~TZKColGridModel() override;

    // A complete rebuild: the view sees one model reset when the outermost one ends, and no
    // signal for the changes in between.
    class TRebuild final
    {
    public:
        explicit TRebuild(TZKColGridModel &Model) : m_model(Model) { m_model.BeginRebuild(); }
        ~TRebuild() { m_model.EndRebuild(); }
        Q_DISABLE_COPY_MOVE(TRebuild)

    private:
        TZKColGridModel &m_model;
    };
    void BeginRebuild();
    void EndRebuild();
    bool Rebuilding() const { return m_rebuildDepth > 0; }

    int DataRowCount() const { return m_dataRowCount; }
    void SetDataRowCount(int Count);
    int DataColCount() const { return m_dataColCount; }
    void SetDataColCount(int Count);

    // Columns are addressed by data column; an index outside the grid is ignored (setters) or
    // gives a default column (getter).
    const TGridColumnItemEx &Column(int DataCol) const;
    // Changes a column and signals its header and cells.
    template <class F> void UpdateColumn(int DataCol, F &&change)
    {
        if (DataCol < 0 || DataCol >= int(m_columns.size()))
            return;
        change(m_columns[size_t(DataCol)]);
        columnChanged(DataCol);
    }
    template <class F> void UpdateColumns(F &&change)
    {
        for (auto &c : m_columns)
            change(c);
        if (!m_columns.empty())
            columnsChanged(0, int(m_columns.size()) - 1);
    }

    static constexpr int RawValueRole = Qt::UserRole + 1;

    // Cells in data coordinates; outside the grid: nothing written, empty text read.
    void SetDataCell(int DataCol, int DataRow, const QString &Text);
    // A figure cell: stores Value and signals the cell when it changed (the text follows when
    // the cell is read). NaN and infinities read as a dash, never as "nan" or "inf".
    void SetDataValue(int DataCol, int DataRow, double Value);
    // The figure of a figure cell; NaN for any other cell.
    double DataValue(int DataCol, int DataRow) const;
    bool GetDataCell(int DataCol, int DataRow, QString &Text) const;
    void SetCellPicture(int DataCol, int DataRow, const QPixmap &Picture,
                        TCellPicturePos Pos = TCellPicturePos::Centre);
    // The cell with its text up to date (for painting and measuring); nullptr outside the grid.
    const TGridCell *Cell(int DataCol, int DataRow) const;

    // Every figure's text is made again when next read (the locale of the texts changed).
    void MarkFiguresStale();

    // DataRowCount := 0 and the one remaining row emptied.
    virtual void ClearData();

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool ReadOnly);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // Cell (DataCol, DataRow) took a text with more characters than any the column held since
    // the last ClearData: the only kind of text that can need a wider column, so the view
    // measures that text (and nothing else) then, never on a change that keeps the length. Not
    // while rebuilding: the reset that ends a rebuild has the view measure every column. A text
    // made while the view paints is reported after the paint.
    void ColumnTextGrew(int DataCol, int DataRow);

protected:
    // For descendants that write several cells of a row and signal once. A descendant that
    // changes a cell's text this way writes it with SetCellText.
    TGridCell *MutableCell(int DataCol, int DataRow);
    // Writes the text of a cell found with MutableCell, noting its length; false when it was
    // the same. Signals nothing: the caller signals the cells it changed.
    bool SetCellText(int DataCol, int DataRow, TGridCell &Cell, QString Text);
    // Stores the figure of a cell found with MutableCell; false when it was the same. Signals
    // nothing.
    bool SetCellValue(int DataCol, int DataRow, TGridCell &Cell, double Value);
    // dataChanged for columns FirstCol..LastCol of rows FirstRow..LastRow (nothing while
    // rebuilding).
    void CellsChanged(int FirstRow, int LastRow, int FirstCol, int LastCol);
    // The text of a figure: two decimals with thousands separators unless the descendant says
    // otherwise (decimals by the row's product, a blank zero). Non-finite figures never get
    // here: they read as a dash.
    virtual QString ValueText(int DataCol, int DataRow, double Value) const;
    // The number of characters ValueText gives for a finite figure, found without making the
    // text: a figure longer than any of its column has its text made at once, so that the view
    // can widen the column even for a row off screen.
    virtual int ValueChars(int DataCol, int DataRow, double Value) const;

private:
    void columnChanged(int DataCol) { columnsChanged(DataCol, DataCol); }
    void columnsChanged(int First, int Last);
    void noteText(int DataCol, int DataRow, qsizetype Chars, bool Painting);
    void refreshText(int DataCol, int DataRow, TGridCell &Cell) const;
    void reportGrowth();
    int visibleRows() const { return m_dataRowCount > 0 ? m_dataRowCount : 1; }
    int visibleCols() const { return m_dataColCount > 0 ? m_dataColCount : 1; }

    int m_dataRowCount = 0;
    int m_dataColCount = 0;
    std::vector<TGridColumnItemEx> m_columns;    // visibleCols() entries
    std::vector<std::vector<TGridCell>> m_cells; // visibleRows() x visibleCols()
    // The most characters a cell of each column has held since the last ClearData.
    std::vector<int> m_longestText;
    // The texts of the default ValueText.
    mutable TNumberTexts m_defaultNumbers;
    // Growth found while texts were made for painting, reported after the paint.
    std::vector<std::pair<int, int>> m_grewLater;
    bool m_readOnly = true;
    int m_rebuildDepth = 0;
};
