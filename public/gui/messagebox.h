#pragma once

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

// The two standard message boxes of both programs.

// Caption "信息", information icon, an OK button; returns when the user closes it.
void ShowInfoBox(QWidget *owner, const QString &text);
// Caption "询问", question icon, Yes and No buttons; true when Yes was chosen.
bool AskYesNo(QWidget *owner, const QString &text);

// The boxes themselves, prepared but not shown (the functions above run them modally).
std::unique_ptr<QMessageBox> MakeInfoBox(QWidget *owner, const QString &text);
std::unique_ptr<QMessageBox> MakeYesNoBox(QWidget *owner, const QString &text);
