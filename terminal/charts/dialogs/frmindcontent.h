#pragma once

#include <QDialog>

#include "terminal/charts/control/charttexts.h"

class QPlainTextEdit;
class QPushButton;
class TSYSResources;

// The indicator text editor: the full text of a definition in a memo, with a compile check
// that compiles and runs it over a few fixed test values.
class TfrmIndContent final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmIndContent(QWidget *parent = nullptr);

    // Shows text under caption in an editor owned by owner; on OK text becomes the memo's text
    // and the result is true. False when cancelled or when the editor went with its owner.
    static bool Execute(QWidget *owner, const QString &caption, QString &text, TSYSResources *table = nullptr);
    // Puts the buttons and the check's messages into the language of the table.
    void ApplyTexts(TSYSResources *table);

    // The compile check: a throw-away engine holding only the series "Close", "Date" and
    // "Time" (six bars) compiles the text and runs it; true when both succeed. A formula that
    // reads another price series fails, as does one whose run stops at a statement.
    static bool CheckFormula(const QString &text);
    // The "编译" button: the check, then "编译通过" or "代码错误" in a message box.
    void CompileCheck();

    QPlainTextEdit *mmConent = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnCompile = nullptr;

private:
    QString m_passed;
    TBoxCaptions m_boxes;
    QString m_failed;
};
