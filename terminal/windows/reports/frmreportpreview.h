#pragma once

#include "terminal/reports/reportdocument.h"
#include "terminal/windows/base/formtexts.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPrinter;
class QToolButton;
class TReportPageView;
class TSYSResources;

// The preview of a prepared report: pages, zoom and page steps, printing through the printer
// dialog and the exports. It shows the report as it is; there is no editing and no e-mail.
//
//     TfrmReportPreview preview(document, QStringLiteral("客户报表"), owner);
//     preview.exec();
class TfrmReportPreview final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmReportPreview)

public:
    // Asks for the file of an export (empty: cancelled); Filter receives the chosen filter.
    using TSaveFileFn = std::function<QString(QWidget *Owner, const QStringList &Filters, QString &Filter)>;
    // Shows a message to the user (modal).
    using TInfoBoxFn = std::function<void(QWidget *Owner, const QString &Text)>;

    TfrmReportPreview(TReportDocument Document, const QString &Title, QWidget *Parent = nullptr);
    ~TfrmReportPreview() override;

    const TReportDocument &Document() const { return m_doc; }
    int PageCount() const;
    int CurrentPage() const; // 1-based
    TReportPageView *View() const { return m_view; }

    // Draws every page on the printer (A4 without margins, one report page per sheet).
    bool PrintTo(QPrinter &Printer);
    // The printer dialog, then printing.
    void PrintWithDialog();
    // Asks for a file and writes the export its suffix (or filter) names; a failure is shown.
    void ExportWithDialog();
    // Writes the export to FileName; False and the error shown in an information box.
    bool ExportTo(const QString &FileName, const QString &Filter = {});

    // The window in the language of the text table (class id "frmReportPreview"): its buttons,
    // and its messages looked up now so that a language file holds them before any printing
    // fails. The caption (the report's title) and the page position stay as the window set them.
    // Without a table the built-in texts are shown.
    void SetResources(TSYSResources *Resources);

    // The title of the report named Report in the table's language (CustSingleReport:
    // "客户报表", key "SingleTitle"; any other: "活动报表", key "TradeTitle").
    static QString ReportTitle(TSYSResources *Resources, const QByteArray &Report);

    void SetSaveFile(TSaveFileFn Fn) { m_saveFile = std::move(Fn); }
    void SetInfoBox(TInfoBoxFn Fn) { m_infoBox = std::move(Fn); }

    QToolButton *btnPrint, *btnExport, *btnZoomIn, *btnZoomOut, *btnFit, *btnFirst, *btnPrior, *btnNext, *btnLast;
    QLabel *lblPage;

private:
    void updatePageLabel();
    void inform(const QString &Text);

    TReportDocument m_doc;
    TReportPageView *m_view;
    TSaveFileFn m_saveFile;
    TInfoBoxFn m_infoBox;
    TSYSResources *m_resources = nullptr;
    QString m_printFailed;  // the message of a failed print
    QString m_exportFailed; // the message of a failed export, "%s" the reason
};
