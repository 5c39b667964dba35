#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

class TZKColGrid;

// Paints one cell: background, picture, text and grid lines with the colours of the grid's
// colour hook, then the grid's drawing hook.
class TZKColGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZKColGridDelegate)

public:
    explicit TZKColGridDelegate(TZKColGrid *Grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The shaped forms of the texts painted, by text: most cells of a repaint show a text
    // painted before (a price that came back, a name), and shaping is most of a cell's cost.
    class TPreparedTexts final
    {
    public:
        static constexpr qsizetype Capacity = 8192;
        const QStaticText &Get(const QString &Text, const QFont &Font);

    private:
        struct TEntry
        {
            QFont Font;
            QStaticText Shaped;
        };
        QHash<QString, TEntry> m_texts;
    };

    TZKColGrid *m_grid;
    mutable TPreparedTexts m_prepared;
};
