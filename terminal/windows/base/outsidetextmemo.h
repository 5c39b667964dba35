#pragma once

#include <QPlainTextEdit>

// A read-only memo for plain text from outside (a broadcast mail). The text is shown with the
// breaks of textbreaks.h, so that any run lays out in a time its length bounds and a run longer
// than a paragraph costs only the part on the screen; a copy gives the text without the
// zero-width spaces.
class TOutsideTextMemo final : public QPlainTextEdit
{
    Q_DISABLE_COPY_MOVE(TOutsideTextMemo)

public:
    explicit TOutsideTextMemo(QWidget *parent = nullptr);

    void ShowText(const QString &Text);

protected:
    QMimeData *createMimeDataFromSelection() const override;
};
