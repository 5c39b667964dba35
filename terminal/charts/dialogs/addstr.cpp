/*
 * Asks for a piece of text with its font size and colour. The constructor builds the widgets, and
 * the memo, the size box and the colour swatch hold the values themselves, so Text(), FontSize()
 * and Color() read straight from them. Plain Enter accepts the dialog through two paths: an event
 * filter while the memo has the focus, and keyPressEvent() for a key that another child lets
 * through.
 */
#include "terminal/charts/dialogs/addstr.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "public/gui/dialogptr.h"
#include "terminal/charts/dialogs/chartformtexts.h"
#include "terminal/charts/dialogs/flatgp.h"

TAddStr::TAddStr(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddStr"));
    setWindowTitle(QStringLiteral("添加文字"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Edit1 = new QSpinBox(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setRange(1, 99);
    Edit1->setValue(8);
    FColor = new TFlatGP(this);
    FColor->setObjectName(QStringLiteral("FColor"));
    FColor->setFixedSize(40, 21);
    FColor->SetColor(clBlack);
    FColor->SetColorShadow(clBlack);
    FColor->SetColorBorder(clGray);
    btnOK = new TFlatGP(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFixedSize(75, 25);
    btnOK->SetCaption(QStringLiteral("确定"));
    btnOK->SetColorBorder(clGray);
    btnOK->SetModalResult(QDialog::Accepted);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Memo1, 0, 0, 1, 4);
    auto *lblSize = new QLabel(QStringLiteral("大小"), this);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    auto *lblColor = new QLabel(QStringLiteral("颜色"), this);
    lblColor->setObjectName(QStringLiteral("lblColor"));
    layout->addWidget(lblSize, 1, 0);
    layout->addWidget(Edit1, 1, 1);
    layout->addWidget(lblColor, 1, 2);
    layout->addWidget(FColor, 1, 3);
    layout->addWidget(btnOK, 2, 3, Qt::AlignRight);
    resize(300, 200);

    connect(FColor, &TFlatGP::clicked, this, &TAddStr::ChooseColor);
    // The memo would use Enter for a new line, so its keys are looked at first in eventFilter().
    Memo1->installEventFilter(this);
}

void TAddStr::ApplyTexts(TSYSResources *table)
{
    TChartFormTexts(table, this).ApplyToCaptions();
}

namespace {

bool IsPlainEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only because the event type was tested above. Enter on the number pad
    // counts too; with Shift or Ctrl the key is left to the usual handling.
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
}

} // namespace

bool TAddStr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && IsPlainEnter(event)) {
        accept();
        // Returning true keeps the key from the memo, which would otherwise add a line break to
        // the text.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAddStr::keyPressEvent(QKeyEvent *event)
{
    // The OK button is no push button: the dialog's own Enter handling would not find it.
    if (IsPlainEnter(event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TColor TAddStr::Color() const
{
    return FColor->Color();
}

void TAddStr::SetColor(TColor color)
{
    // The swatch shows its colour also while the mouse is over it.
    FColor->SetColor(color);
    FColor->SetColorShadow(color);
}

QString TAddStr::Text() const
{
    return Memo1->toPlainText();
}

int TAddStr::FontSize() const
{
    return Edit1->value();
}

void TAddStr::ChooseColor()
{
    auto dialog = MakeDialog<QColorDialog>(ToQColor(Color()), this);
    // exec() runs its own event loop, in which this dialog can be destroyed; no member is touched
    // afterwards until the pointer has been tested.
    const int result = dialog->exec();
    // The colour box is this dialog's child: while it is there, so is this dialog.
    if (dialog && result == QDialog::Accepted)
        SetColor(FromQColor(dialog->selectedColor()));
}
