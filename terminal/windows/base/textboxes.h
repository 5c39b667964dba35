#pragma once

#include <QString>

class QWidget;
class TSYSResources;

// The terminal's two message boxes with their captions from the text table ("InfoBoxCaption",
// "QuestionBoxCaption"), so a language file names them too; without a table they keep the
// built-in captions "信息" and "询问". The texts themselves are the caller's, already looked up.
void ShowInfoBox(TSYSResources *Resources, QWidget *Owner, const QString &Text);
bool AskYesNo(TSYSResources *Resources, QWidget *Owner, const QString &Text);
