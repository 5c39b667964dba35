/*
 * Edits a report's template as plain text and puts the result into the caller's report. Preview
 * and save both go through ApplyText first, so nothing is shown or written that the report has
 * refused. The report is held by reference: it has to outlive the dialog, and a design applied for
 * a preview stays in it even if the dialog is closed without saving. Messages are kept as patterns
 * with "%s" and filled when something fails.
 */
#include "terminal/windows/reports/frmreportdesigner.h"

#include "public/gbktext.h"
#include "public/gui/dialogptr.h"
#include "public/savefile.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reporttemplate.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/formtexts.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/reports/frmreportpreview.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString BuiltInCaption()
{
    return QStringLiteral("报表设计 - %s");
}

QString BuiltInTemplateError()
{
    return QStringLiteral("报表模板有误：%s");
}

QString BuiltInSaveFailed()
{
    return QStringLiteral("保存失败：%s");
}

// A text of the table (or the built-in one) filled with one reason.
QString Filled(const QString &Text, const QString &BuiltIn, const QString &Arg)
{
    return FromGbk(TextFormat::format(ToGbk(Text), ToGbk(BuiltIn), {Arg}));
}

} // namespace

TfrmReportDesigner::TfrmReportDesigner(TAccountReport &Report, QWidget *Parent)
    : QDialog(Parent)
    , m_report(Report)
    , m_templateError(BuiltInTemplateError())
    , m_saveFailed(BuiltInSaveFailed())
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    // The caption names the report and the label its file: neither is translated by name.
    SetTag(this, KeepDesignTextTag);
    // The pattern is passed as both the text and its fallback, as no text table is known before
    // SetResources.
    setWindowTitle(Filled(BuiltInCaption(), BuiltInCaption(), QString::fromLatin1(Report.Name)));
    resize(900, 700);

    lblFile = new QLabel(Report.TemplateFile, this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    // Plain text keeps a path with markup-like characters from being rendered as rich text.
    lblFile->setTextFormat(Qt::PlainText);
    SetTag(lblFile, KeepDesignTextTag);
    Editor = new QPlainTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setFont(QFont(QStringLiteral("Monospace"), 10));
    QByteArray text;
    QFile file(Report.TemplateFile);
    // The file is shown only if the report took its design from it and it still opens; otherwise
    // the text is generated from the design the engine holds.
    if (Report.TemplateLoaded && file.open(QIODevice::ReadOnly))
        text = file.read(MaxTemplateBytes);
    else
        text = WriteReportTemplate(Report.Engine.Design());
    Editor->setPlainText(QString::fromUtf8(text));

    btnPreview = new QPushButton(QStringLiteral("预览"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblFile, 1);
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Editor, 1);
    layout->addLayout(buttons);

    connect(btnPreview, &QPushButton::clicked, this, &TfrmReportDesigner::btnPreviewClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmReportDesigner::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReportDesigner::SetResources(TSYSResources *Resources)
{
    m_resources = Resources;
    // Without a table the caption and messages stay as they are, but the null pointer is still
    // stored for later boxes and previews.
    if (!Resources)
        return;
    TCaptionAdapter::Apply(*Resources, this);
    const TFormTexts texts(Resources, "frmReportDesigner");
    // The tag set in the constructor keeps the adapter off the caption, so it is built here from
    // its own pattern and the report's name.
    setWindowTitle(
        Filled(texts.Get("CaptionFormat", BuiltInCaption()), BuiltInCaption(), QString::fromLatin1(m_report.Name)));
    m_templateError = texts.Get("TemplateError", BuiltInTemplateError());
    m_saveFailed = texts.Get("SaveFailed", BuiltInSaveFailed());
}

void TfrmReportDesigner::inform(const QString &Text)
{
    if (m_infoBox)
        m_infoBox(this, Text);
    else
        ShowInfoBox(m_resources, this, Text);
}

// Hands the whole editor text to the report, which parses it and gives the reason for a refusal.
// Callers stop on False, the user having been told already.
bool TfrmReportDesigner::ApplyText()
{
    QString error;
    if (m_report.UseTemplateText(Editor->toPlainText().toUtf8(), error))
        return true;
    inform(Filled(m_templateError, BuiltInTemplateError(), error));
    return false;
}

void TfrmReportDesigner::btnPreviewClick()
{
    if (!ApplyText())
        return;
    // A function from SetPreview replaces the built-in window altogether; it too runs after the
    // design was applied.
    if (m_preview) {
        m_preview(this, m_report);
        return;
    }
    // The preview is the report's window, named as the report, as it is opened from the menu.
    auto preview = MakeDialog<TfrmReportPreview>(m_report.Prepare(),
                                                 TfrmReportPreview::ReportTitle(m_resources, m_report.Name), this);
    preview->SetResources(m_resources);
    preview->exec();
}

bool TfrmReportDesigner::btnSaveClick()
{
    if (!ApplyText())
        return false;
    QString error;
    // If writing fails, the report already uses the new design while TemplateLoaded keeps its old
    // value.
    if (!SaveFileContents(m_report.TemplateFile, Editor->toPlainText().toUtf8(), &error)) {
        inform(Filled(m_saveFailed, BuiltInSaveFailed(), error));
        return false;
    }
    // From now on a designer opened for this report reads the file instead of generating the text.
    m_report.TemplateLoaded = true;
    return true;
}
