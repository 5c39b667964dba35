#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAccountReport;
class TSYSResources;

// The report designer of the debug setting: the template file of a report as text, with
// "预览" (the report with the edited design) and "保存" (checked, then written to the file).
// Without a template file it starts from the built-in design.
class TfrmReportDesigner final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmReportDesigner)

public:
    using TInfoBoxFn = std::function<void(QWidget *Owner, const QString &Text)>;
    // Shows a preview of the report with the edited design (modal).
    using TPreviewFn = std::function<void(QWidget *Owner, TAccountReport &Report)>;

    TfrmReportDesigner(TAccountReport &Report, QWidget *Parent = nullptr);

    // Translates the window from the text table (class id "frmReportDesigner") and looks up its
    // messages now, so that a language file holds them before anything fails.
    void SetResources(TSYSResources *Resources);
    void SetInfoBox(TInfoBoxFn Fn) { m_infoBox = std::move(Fn); }
    void SetPreview(TPreviewFn Fn) { m_preview = std::move(Fn); }

    // The edited text as the report's design; False with the reason shown.
    bool ApplyText();
    void btnPreviewClick();
    // Checks the text, then writes the template file; False with the reason shown.
    bool btnSaveClick();

    QPlainTextEdit *Editor;
    QPushButton *btnPreview, *btnSave, *btnClose;
    QLabel *lblFile;

private:
    void inform(const QString &Text);

    TAccountReport &m_report;
    TInfoBoxFn m_infoBox;
    TPreviewFn m_preview;
    TSYSResources *m_resources = nullptr;
    QString m_templateError; // "%s": the reason
    QString m_saveFailed;    // "%s": the reason
};
