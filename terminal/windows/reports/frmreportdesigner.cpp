#include "terminal/windows/reports/frmreportdesigner.h"

#include "public/gui/dialogptr.h"
#include "public/gui/messagebox.h"
#include "public/savefile.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reporttemplate.h"
#include "terminal/windows/reports/frmreportpreview.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmReportDesigner::TfrmReportDesigner(TAccountReport &Report, QWidget *Parent)
    : QDialog(Parent), m_report(Report)
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QString::fromLatin1(Report.Name)));
    resize(900, 700);

    lblFile = new QLabel(Report.TemplateFile, this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextFormat(Qt::PlainText);
    Editor = new QPlainTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setFont(QFont(QStringLiteral("Monospace"), 10));
    QByteArray text;
    QFile file(Report.TemplateFile);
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

void TfrmReportDesigner::inform(const QString &Text)
{
    if (m_infoBox)
        m_infoBox(this, Text);
    else
        ShowInfoBox(this, Text);
}

bool TfrmReportDesigner::ApplyText()
{
    QString error;
    if (m_report.UseTemplateText(Editor->toPlainText().toUtf8(), error))
        return true;
    inform(QStringLiteral("报表模板有误：%1").arg(error));
    return false;
}

void TfrmReportDesigner::btnPreviewClick()
{
    if (!ApplyText())
        return;
    if (m_preview) {
        m_preview(this, m_report);
        return;
    }
    MakeDialog<TfrmReportPreview>(m_report.Prepare(), windowTitle(), this)->exec();
}

bool TfrmReportDesigner::btnSaveClick()
{
    if (!ApplyText())
        return false;
    QString error;
    if (!SaveFileContents(m_report.TemplateFile, Editor->toPlainText().toUtf8(), &error)) {
        inform(QStringLiteral("保存失败：%1").arg(error));
        return false;
    }
    m_report.TemplateLoaded = true;
    return true;
}
