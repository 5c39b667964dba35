#pragma once

#include "terminal/windows/base/frmbasedlgex.h"

class QLabel;
class QTextEdit;

// The market-entry agreement the login window asks the user to accept: "confirm.rtf" from the
// program folder in a read-only rich-text box (its built-in text when the file is missing).
class TfrmWarningDlg final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmWarningDlg)

public:
    explicit TfrmWarningDlg(QWidget *parent = nullptr);

    QLabel *Panel1;
    QTextEdit *edtContent;

protected:
    void FormCreate() override;
};
