/*
 * Draws a grid cell in layers and keeps shaped texts for reuse between repaints. The view's model
 * index becomes grid coordinates, the grid returns the final brush, font colour and font for them,
 * and the model supplies text and picture. The text goes through the store of shaped texts, whose
 * measured size decides between drawing it whole and drawing its fitted form. Painting is const,
 * yet it changes that store.
 */
#include "terminal/windows/grids/zkcolgriddelegate.h"

#include "terminal/windows/grids/zkcolgrid.h"

#include <QPainter>
#include <QStaticText>

// ---------------------------------------------------------------------------------------------
// TZKColGridDelegate

TZKColGridDelegate::TZKColGridDelegate(TZKColGrid *Grid) : QStyledItemDelegate(Grid), m_grid(Grid) {}

void TZKColGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int dataCol = index.column();
    const int dataRow = index.row();
    const int ACol = dataCol + TZKColGrid::FixedCols;
    const int ARow = dataRow + TZKColGrid::FixedRows;
    TGridDrawState state;
    if (option.state & QStyle::State_Selected)
        state |= gdSelected;
    if (option.state & QStyle::State_HasFocus)
        state |= gdFocused;
    const TCellColors colors = m_grid->CellColors(ACol, ARow, state);
    const QRect rect = option.rect;

    painter->save();
    painter->fillRect(rect, ToQColor(colors.Brush));

    // Two pixels stay free on the left, three on the right and one at the bottom, the last on each
    // of those two sides being the grid line's. A 60 by 19 cell leaves 55 by 18 for text.
    QRect textRect = rect.adjusted(2, 0, -3, -1);
    const TGridCell *cell = m_grid->GridModel()->Cell(dataCol, dataRow);
    if (cell && !cell->Picture.isNull()) {
        const QSize size = cell->Picture.deviceIndependentSize().toSize();
        const int top = rect.top() + (rect.height() - size.height()) / 2;
        if (cell->PicturePos == TCellPicturePos::Centre) {
            painter->drawPixmap(rect.left() + (rect.width() - size.width()) / 2, top, cell->Picture);
        } else {
            painter->drawPixmap(textRect.left(), top, cell->Picture);
            textRect.setLeft(textRect.left() + size.width() + 2);
        }
    }
    if (cell && !cell->Text.isEmpty()) {
        painter->setFont(colors.Font);
        painter->setPen(ToQColor(colors.FontColor));
        const Qt::Alignment align = m_grid->GridModel()->Column(dataCol).Alignment;
        const QStaticText &prepared = m_prepared.Get(cell->Text, colors.Font);
        const QSizeF size = prepared.size();
        // The room is what a left-hand picture has left over. FittedText measures with the
        // painter's metrics, so the cell's font must be set before this.
        if (size.width() > textRect.width()) {
            // A column the user dragged narrower, or one at its widest bound: the cell shows a
            // mark, never a part of a number that reads as another number.
            painter->drawText(textRect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                              TZKColGrid::FittedText(cell->Text, painter->fontMetrics(), textRect.width()));
        } else {
            qreal x = textRect.left();
            // QRect::right() is left + width - 1, hence the + 1: with left 2 and width 55, a text
            // 30 wide starts at 27 and ends at 57.
            if (align & Qt::AlignRight)
                x = textRect.right() + 1 - size.width();
            else if (align & Qt::AlignHCenter)
                x = textRect.left() + (textRect.width() - size.width()) / 2;
            const qreal y = textRect.top() + (textRect.height() - size.height()) / 2;
            painter->drawStaticText(QPointF(x, y), prepared);
        }
    }

    // Grid lines on the right and bottom edge of every cell.
    painter->setPen(ToQColor(m_grid->GridLineColor()));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();

    // Called after restore, so the hook draws over the finished cell without this cell's pen and
    // font.
    m_grid->DrawCell(*painter, ACol, ARow, rect);
}

// The returned reference holds only until the next call, which may clear or rehash the store.
const QStaticText &TZKColGridDelegate::TPreparedTexts::Get(const QString &Text, const QFont &Font)
{
    auto it = m_texts.find(Text);
    // There is one entry per text, so the same text in another font is shaped again in place.
    if (it != m_texts.end() && it->Font == Font)
        return it->Shaped;
    // A grid shows a few thousand different texts at most; a stream of new prices would grow
    // the store without end, so it starts again when full.
    if (it == m_texts.end() && m_texts.size() >= Capacity) {
        m_texts.clear();
        // Clearing invalidates iterators, so the end is taken anew for the test below.
        it = m_texts.end();
    }
    if (it == m_texts.end())
        it = m_texts.insert(Text, TEntry());
    it->Font = Font;
    it->Shaped.setText(Text);
    it->Shaped.setTextFormat(Qt::PlainText);
    it->Shaped.prepare(QTransform(), Font);
    return it->Shaped;
}
