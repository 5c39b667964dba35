/*
 * Adds break opportunities to text as it is shown and strips them again when a selection is
 * copied.
 */
#include "terminal/windows/base/outsidetextmemo.h"

#include "public/textbreaks.h"

#include <QMimeData>
#include <QTextDocumentFragment>

TOutsideTextMemo::TOutsideTextMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
}

void TOutsideTextMemo::ShowText(const QString &Text)
{
    setPlainText(BreakLongRuns(Text));
}

QMimeData *TOutsideTextMemo::createMimeDataFromSelection() const
{
    auto *copy = new QMimeData;
    // The selection holds the displayed text, so the inserted characters must come out here.
    copy->setText(WithoutBreakOpportunities(textCursor().selection().toPlainText()));
    return copy;
}
