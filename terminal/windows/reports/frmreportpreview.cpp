/*
 * Wraps a prepared report in a window that pages, zooms, prints and exports it. The document is
 * moved in and owned here; the page view only refers to it, which is why the view has to go first
 * on destruction. The buttons act on the view, and the view reports its current page back through
 * a signal that refreshes the page label. Printing and exporting bypass the view and work from the
 * document itself, so zoom and scroll position have no effect on them. The dialog steps only
 * collect choices and then call PrintTo or ExportTo, which can also be called directly.
 */
#include "terminal/windows/reports/frmreportpreview.h"

#include "public/gbktext.h"
#include "public/gui/dialogptr.h"
#include "public/log.h"
#include "terminal/reports/accountreports.h"
#include "terminal/reports/reportexport.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/reports/reportpageview.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString BuiltInPrintFailed()
{
    return QStringLiteral("打印失败。");
}

QString BuiltInExportFailed()
{
    return QStringLiteral("导出失败：%s");
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Sets the paper to the report's own page size without margins. Full page mode puts the painter's
// origin at the paper's corner instead of the printable area's, so the report's layout alone
// decides the borders.
void preparePrinter(QPrinter &printer, const QSizeF &pageMm)
{
    printer.setPageLayout(QPageLayout(QPageSize(pageMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
}

} // namespace

TfrmReportPreview::TfrmReportPreview(TReportDocument Document, const QString &Title, QWidget *Parent)
    : QDialog(Parent)
    , m_doc(std::move(Document))
    , m_printFailed(BuiltInPrintFailed())
    , m_exportFailed(BuiltInExportFailed())
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(Title);
    resize(900, 760);

    auto *bar = new QHBoxLayout;
    btnPrint = toolButton(this, "btnPrint", QStringLiteral("打印"));
    btnExport = toolButton(this, "btnExport", QStringLiteral("导出"));
    btnZoomIn = toolButton(this, "btnZoomIn", QStringLiteral("放大"));
    btnZoomOut = toolButton(this, "btnZoomOut", QStringLiteral("缩小"));
    btnFit = toolButton(this, "btnFit", QStringLiteral("整页"));
    btnFirst = toolButton(this, "btnFirst", QStringLiteral("|<"));
    btnPrior = toolButton(this, "btnPrior", QStringLiteral("<"));
    btnNext = toolButton(this, "btnNext", QStringLiteral(">"));
    btnLast = toolButton(this, "btnLast", QStringLiteral(">|"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    SetTag(lblPage, KeepDesignTextTag); // the page position, which no table translates
    // The order of this list is the order on the bar; the page label sits between the prior and
    // next buttons.
    for (QWidget *w : std::initializer_list<QWidget *>{btnPrint, btnExport, btnZoomIn, btnZoomOut, btnFit, btnFirst,
                                                       btnPrior, lblPage, btnNext, btnLast})
        bar->addWidget(w);
    bar->addStretch();

    // The view keeps a reference to m_doc, so it gets the member and not the constructor's
    // argument, which has been moved from.
    m_view = new TReportPageView(m_doc, this);
    connect(m_view, &TReportPageView::CurrentPageChanged, this, &TfrmReportPreview::updatePageLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    connect(btnPrint, &QToolButton::clicked, this, &TfrmReportPreview::PrintWithDialog);
    connect(btnExport, &QToolButton::clicked, this, &TfrmReportPreview::ExportWithDialog);
    // With the view as context, these connections end when the destructor deletes it.
    connect(btnZoomIn, &QToolButton::clicked, m_view, [this] { m_view->ZoomIn(); });
    connect(btnZoomOut, &QToolButton::clicked, m_view, [this] { m_view->ZoomOut(); });
    connect(btnFit, &QToolButton::clicked, m_view, &TReportPageView::FitInView);
    connect(btnFirst, &QToolButton::clicked, m_view, [this] { m_view->SetCurrentPage(1); });
    // No bounds are checked here because SetCurrentPage clamps: on page 1 this asks for 0 and gets
    // 1, and next on the last page stays there.
    connect(btnPrior, &QToolButton::clicked, m_view, [this] { m_view->SetCurrentPage(CurrentPage() - 1); });
    connect(btnNext, &QToolButton::clicked, m_view, [this] { m_view->SetCurrentPage(CurrentPage() + 1); });
    connect(btnLast, &QToolButton::clicked, m_view, [this] { m_view->SetCurrentPage(PageCount()); });

    // The view chose its first page before the signal was connected, so the label is filled once
    // by hand.
    updatePageLabel();
}

TfrmReportPreview::~TfrmReportPreview()
{
    // The view draws from the document, which goes before the dialog's children do.
    delete m_view;
}

int TfrmReportPreview::PageCount() const
{
    return m_view->PageCount();
}

int TfrmReportPreview::CurrentPage() const
{
    return m_view->CurrentPage();
}

// Prints the document page by page; False if the printer can't be started, a new sheet fails or
// the job can't be finished.
bool TfrmReportPreview::PrintTo(QPrinter &Printer)
{
    // Set again even after PrintWithDialog did so, since the dialog may have changed the layout
    // and direct callers may not have set one.
    preparePrinter(Printer, m_doc.PageSize);
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    // The whole sheet in device pixels; A4 at 300 dpi is about 2480 x 3508.
    const QRectF target = Printer.pageLayout().fullRectPixels(Printer.resolution());
    for (int p = 0; p < m_doc.PageCount(); ++p) {
        // begin already opened the first sheet, so a report of three pages asks for a new one
        // twice.
        if (p > 0 && !Printer.newPage())
            return false;
        m_doc.DrawPage(painter, p, target);
    }
    return painter.end();
}

void TfrmReportPreview::PrintWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog opens with the report's paper size already chosen.
    preparePrinter(printer, m_doc.PageSize);
    auto dialog = MakeDialog<QPrintDialog>(&printer, this);
    const int result = dialog->exec();
    // The print dialog is this window's child: while it is there, so is this window.
    if (!dialog || result != QDialog::Accepted)
        return;
    if (!PrintTo(printer)) {
        inform(m_printFailed);
    }
}

// The chosen filter matters only when the file name has no suffix that ExportTo knows. An empty
// name, from a cancelled request or an empty selection, ends without a message.
void TfrmReportPreview::ExportWithDialog()
{
    const QStringList filters = ReportExportFilters();
    QString filter = filters.first();
    QString file;
    if (m_saveFile) {
        // The function replaces the file dialog; it may change filter, which starts as the first
        // of the list.
        file = m_saveFile(this, filters, filter);
    } else {
        auto dialog = MakeDialog<QFileDialog>(this, btnExport->text(), QString(), filters.join(QStringLiteral(";;")));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->selectNameFilter(filter);
        const int result = dialog->exec();
        // The file dialog is this window's child: while it is there, so is this window.
        if (!dialog || result != QDialog::Accepted)
            return;
        file = dialog->selectedFiles().value(0);
        filter = dialog->selectedNameFilter();
    }
    if (!file.isEmpty())
        ExportTo(file, filter);
}

bool TfrmReportPreview::ExportTo(const QString &FileName, const QString &Filter)
{
    TReportExportFormat format = TReportExportFormat::Pdf;
    QString file = FileName;
    // A known suffix wins over the filter.
    if (!ReportExportFormatOf(file, format)) {
        // No known suffix: the chosen filter decides, and its suffix is added.
        const int index = std::max(0, int(ReportExportFilters().indexOf(Filter)));
        format = TReportExportFormat(index);
        // The filter list, the enum and these suffixes are joined by position alone and have to
        // keep the same order. The name "statement" with the fourth filter gives index 3 and
        // "statement.csv".
        static const char *suffixes[] = {".pdf", ".html", ".rtf", ".csv", ".txt", ".jpg"};
        file += QLatin1String(suffixes[index]);
    }
    QString error;
    if (ExportReport(m_doc, format, file, error))
        return true;
    // The log gets the file name as well; the box shows the reason only.
    Log(QStringLiteral("Report export to %1 failed: %2").arg(file, error));
    inform(FromGbk(TextFormat::format(ToGbk(m_exportFailed), ToGbk(BuiltInExportFailed()), {error})));
    return false;
}

void TfrmReportPreview::SetResources(TSYSResources *Resources)
{
    m_resources = Resources;
    if (Resources) {
        // The tag has to be set before Apply runs, or the caption could be translated.
        SetTag(this, KeepDesignTextTag); // the caption is the report's title, not the form's
        TCaptionAdapter::Apply(*Resources, this);
    }
    const TFormTexts texts(Resources, "frmReportPreview");
    m_printFailed = texts.Get("PrintFailed", BuiltInPrintFailed());
    m_exportFailed = texts.Get("ExportFailed", BuiltInExportFailed());
}

// Static, so that a caller can have the title before the window exists: the designer passes it to
// the constructor.
QString TfrmReportPreview::ReportTitle(TSYSResources *Resources, const QByteArray &Report)
{
    const TFormTexts texts(Resources, "frmReportPreview");
    return Report == CustSingleReport ? texts.Get("SingleTitle", QStringLiteral("客户报表"))
                                      : texts.Get("TradeTitle", QStringLiteral("活动报表"));
}

void TfrmReportPreview::inform(const QString &Text)
{
    if (m_infoBox)
        m_infoBox(this, Text);
    else
        ShowInfoBox(m_resources, this, Text);
}

// Reads both numbers from the view, so it serves the signal and the first call alike. It shows "2
// / 5", or "0 / 0" for a report without pages.
void TfrmReportPreview::updatePageLabel()
{
    lblPage->setText(QStringLiteral("%1 / %2").arg(CurrentPage()).arg(PageCount()));
}
