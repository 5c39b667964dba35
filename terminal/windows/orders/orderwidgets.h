#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TfrmBaseDlgEx;

// Builders for the widgets of the order dialogs: each gets its design name, which the text
// table translates by.
namespace OrderWidgets {

// Widget gets its design name.
template <class W> W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text = QString());
QLineEdit *ReadOnlyEdit(QWidget *parent, const char *name);
// A push button that does not take the Enter key.
QPushButton *Button(QWidget *parent, const char *name, const QString &text);
// The waiting page: the two waiting texts and the button that asks whether to leave.
QWidget *WaitingPage(const char *name, QPushButton *&button, const char *buttonName);
// A page with a centred text and an OK button.
// Refuses what the user put into Field: a price field turns red, the field takes the focus and
// a message names it by Caption. Nothing is sent.
void RefuseField(TfrmBaseDlgEx &Dialog, QWidget *Field, const QString &Caption);
// The same for a field whose price comes out at or below 0.
void RefuseNonPositive(TfrmBaseDlgEx &Dialog, QWidget *Field, const QString &Caption);
// The same with a text of the caller's.
void RefuseWithText(TfrmBaseDlgEx &Dialog, QWidget *Field, const QString &Text);
QWidget *ResultPage(const char *name, QLabel *&text, const char *textName, QPushButton *&button,
                    const char *buttonName);

} // namespace OrderWidgets
