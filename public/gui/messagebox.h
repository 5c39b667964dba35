#pragma once

#include "public/gui/dialogptr.h"

#include <QString>

class QMessageBox;
class QWidget;

// The standard message boxes of both programs.

// Caption "信息", information icon, an OK button; returns when the user closes it.
void ShowInfoBox(QWidget *owner, const QString &text);
// Caption "询问", question icon, Yes and No buttons; true when Yes was chosen.
bool AskYesNo(QWidget *owner, const QString &text);
// The same boxes under a caption of the caller's language (the terminal's text table).
void ShowInfoBox(QWidget *owner, const QString &title, const QString &text);
bool AskYesNo(QWidget *owner, const QString &title, const QString &text);
// Caption the program's title, error icon, an OK button; the text is shown as plain text.
// Owner may be null (before any window exists).
void ShowErrorBox(QWidget *owner, const QString &text);

// The boxes themselves, prepared but not shown (the functions above run them modally).
TDialogPtr<QMessageBox> MakeInfoBox(QWidget *owner, const QString &text);
TDialogPtr<QMessageBox> MakeYesNoBox(QWidget *owner, const QString &text);
TDialogPtr<QMessageBox> MakeErrorBox(QWidget *owner, const QString &text);
