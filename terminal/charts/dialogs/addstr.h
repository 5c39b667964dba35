#pragma once

#include <QDialog>

#include "public/gfx/tcolor.h"

class QPlainTextEdit;
class QSpinBox;
class TFlatGP;
class TSYSResources;

// The add-text dialog of the chart's text tool: the text, its size and its colour. The size is
// a whole number from 1 to 99 in a spin box, so whatever the dialog hands back converts.
class TAddStr final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAddStr)

public:
    explicit TAddStr(QWidget *parent = nullptr);

    // Puts the caption, the labels and the OK button into the language of the table.
    void ApplyTexts(TSYSResources *table);

    // What the caller takes after OK.
    TColor Color() const;
    void SetColor(TColor color);
    QString Text() const;
    int FontSize() const;

    // The swatch's click: the colour dialog, whose OK gives the swatch its colour.
    void ChooseColor();

    QPlainTextEdit *Memo1 = nullptr;
    QSpinBox *Edit1 = nullptr;
    TFlatGP *FColor = nullptr;
    TFlatGP *btnOK = nullptr;

protected:
    // Enter is the OK button's key, in the text as well (Shift+Enter breaks the line there);
    // Escape cancels.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
