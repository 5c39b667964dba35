/*
 * Runs a modal dialog that edits a private copy of the indicator definitions and hands the copy
 * back only on acceptance. Execute sets the texts, lets Prepare load the model, grid and details,
 * and then enters the event loop. Row numbers in both tables double as list indexes of the model,
 * so a row must keep standing for the same entry on both sides. User edits arrive through
 * itemChanged and go straight into the model, while m_filling marks the writes made by the code
 * itself. Widgets hold QString and the model holds GBK bytes, so text is converted on each
 * crossing.
 */
#include "terminal/charts/dialogs/frmindicatorscfg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "public/gbktext.h"
#include "public/gui/dialogptr.h"
#include "public/gui/messagebox.h"
#include "terminal/charts/dialogs/chartformtexts.h"
#include "terminal/charts/dialogs/frmindcontent.h"

namespace {

// Sets the flags outright because a new QTableWidgetItem is editable by default. A cell made with
// editable false cannot be edited whatever edit triggers the grid has. The item belongs to nobody
// until setItem gives it to a table.
QTableWidgetItem *Cell(const QByteArray &text, bool editable)
{
    auto *item = new QTableWidgetItem(FromGbk(text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

QTableWidget *MakeGrid(const QStringList &headers, QWidget *parent)
{
    auto *grid = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

// The model starts from an empty list so that m_model has an object before any signal can reach a
// handler, since the handlers dereference it unchecked. The two calls at the end leave a
// consistent read-only dialog even if Execute is not used.
TfrmIndicatorsCfg::TfrmIndicatorsCfg(QWidget *parent)
    : QDialog(parent)
    , m_model(std::make_unique<TIndicatorsCfgModel>(TIndicators()))
{
    setObjectName(QStringLiteral("frmIndicatorsCfg"));
    // The caption names the definition shown: data, not a text of the table.
    setProperty("tag", 99);
    setFont(QFont(QStringLiteral("宋体"), 9));
    grdInds = MakeGrid({QStringLiteral("名称"), QStringLiteral("标题"), QStringLiteral("分类")}, this);
    grdInds->setObjectName(QStringLiteral("grdInds"));
    grdInds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdParms = MakeGrid({QStringLiteral("参数"), QStringLiteral("值")}, this);
    grdParms->setObjectName(QStringLiteral("grdParms"));
    // Parameter values can be edited even when allowEdit is false. The title column is kept out by
    // its item flags, not by these triggers.
    grdParms->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    mmRemark = new QPlainTextEdit(this);
    mmRemark->setObjectName(QStringLiteral("mmRemark"));
    mmRemark->setReadOnly(true);
    btnAdd = new QPushButton(QStringLiteral("增加"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK->setDefault(true);

    auto *details = new QVBoxLayout;
    details->addWidget(grdParms, 1);
    details->addWidget(mmRemark, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(grdInds, 3);
    top->addLayout(details, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(620, 400);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmIndicatorsCfg::AddIndicator);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmIndicatorsCfg::DeleteIndicator);
    // The blank row of an empty list can be clicked too; no definition stands behind it, so the
    // null test turns that click into nothing.
    connect(grdInds, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (const TIndicator *ind = m_model->Indicators().Items(row))
            ShowIndicator(ind->SName);
    });
    // m_allowEdit is tested at the time of the click because Prepare sets it after this connection
    // is made.
    connect(grdInds, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (m_allowEdit)
            EditIndicatorText(row);
    });
    connect(grdInds, &QTableWidget::itemChanged, this, &TfrmIndicatorsCfg::IndicatorCellChanged);
    connect(grdParms, &QTableWidget::itemChanged, this, &TfrmIndicatorsCfg::ParamCellChanged);
    ApplyTexts(nullptr);
    Prepare(TIndicators(), false);
}

TfrmIndicatorsCfg::~TfrmIndicatorsCfg() = default;

bool TfrmIndicatorsCfg::Execute(QWidget *owner, TIndicators &indicators, bool allowEdit, TSYSResources *table)
{
    auto dialog = MakeDialog<TfrmIndicatorsCfg>(owner);
    dialog->ApplyTexts(table);
    dialog->Prepare(indicators, allowEdit);
    const int result = dialog->exec();
    // exec runs a nested event loop in which the owner can be destroyed and take the dialog along,
    // so the pointer has to be tested before the model is read through it.
    if (!dialog || result != QDialog::Accepted)
        return false;
    // The list object stays the same, so whoever holds it sees the new definitions.
    const QString fileName = indicators.XmlFileName;
    // The file name is saved before this assignment and put back after it, so the caller keeps its
    // own name whatever the assignment does to that field.
    indicators = dialog->m_model->Indicators();
    indicators.XmlFileName = fileName;
    return true;
}

// Keeps the raw table pointer for later group name lookups and for the text editor, so the table
// must live as long as the dialog uses it. Group names already in the grid are not redrawn here;
// they follow the new table at the next FillGrid.
void TfrmIndicatorsCfg::ApplyTexts(TSYSResources *table)
{
    m_table = table;
    TChartFormTexts texts(table, this);
    texts.ApplyToCaptions();
    grdInds->setHorizontalHeaderLabels(
        texts.Heads("grdInds", {QStringLiteral("名称"), QStringLiteral("标题"), QStringLiteral("分类")}));
    grdParms->setHorizontalHeaderLabels(texts.Heads("grdParms", {QStringLiteral("参数"), QStringLiteral("值")}));
    m_addCaption = texts.Text("AddCaption", "指标");
    m_addPrompt = texts.Text("AddPrompt", "请输入名称:");
    m_deleteQuestion = texts.Text("DeleteQuestion", "是否确定要删除该指标？");
    m_boxes = BoxCaptions(table);
    m_refusalTexts.Between = texts.Template("RefuseBetween", TParamRefusalTexts::BetweenText);
    m_refusalTexts.AtLeast = texts.Template("RefuseAtLeast", TParamRefusalTexts::AtLeastText);
    m_refusalTexts.AtMost = texts.Template("RefuseAtMost", TParamRefusalTexts::AtMostText);
    m_refusalTexts.Whole = texts.Template("RefuseWhole", TParamRefusalTexts::WholeText);
}

// Replaces the whole model, so pointers taken from the previous one are invalid afterwards.
// m_allowEdit has to be set before FillGrid, which derives the cell flags and the edit triggers
// from it.
void TfrmIndicatorsCfg::Prepare(const TIndicators &indicators, bool allowEdit)
{
    m_model = std::make_unique<TIndicatorsCfgModel>(indicators);
    // A fresh model holds empty templates, so the texts must be handed over again each time one is
    // created.
    m_model->SetRefusalTexts(m_refusalTexts);
    m_allowEdit = allowEdit;
    btnAdd->setVisible(allowEdit);
    btnDelete->setVisible(allowEdit);
    FillGrid();
    if (const TIndicator *first = m_model->Indicators().Items(0))
        ShowIndicator(first->SName);
    else
        ClearDetails();
}

void TfrmIndicatorsCfg::FillGrid()
{
    // setItem and setText emit itemChanged just as a user edit does. Without this flag, filling
    // the grid would write the displayed texts back into the model.
    m_filling = true;
    const TIndicators &list = m_model->Indicators();
    grdInds->clearContents();
    // An empty list still shows one (empty) row under the header.
    grdInds->setRowCount(std::max(list.Count(), 1));
    for (int row = 0; row < list.Count(); ++row) {
        const TIndicator *ind = list.Items(row);
        // The name stays read-only even when editing is allowed, because it is the key by which
        // ShowIndicator finds a definition.
        grdInds->setItem(row, 0, Cell(ind->SName, false));
        grdInds->setItem(row, 1, Cell(ind->STitle, m_allowEdit));
        // The group is shown in its display form, and IndicatorCellChanged maps it back through
        // StoredGroupName. ToGbk is needed only because Cell takes GBK bytes and decodes them
        // again.
        grdInds->setItem(row, 2, Cell(ToGbk(ShownGroupName(m_table, ind->GroupName)), m_allowEdit));
    }
    grdInds->setEditTriggers(m_allowEdit ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                         : QAbstractItemView::NoEditTriggers);
    m_filling = false;
}

// Empties the widgets only; the model's current definition stays as it is. Callers that want
// nothing selected must change that in the model, as Show does for an unknown name and Delete for
// the shown row.
void TfrmIndicatorsCfg::ClearDetails()
{
    m_filling = true;
    setWindowTitle(QString());
    mmRemark->clear();
    grdParms->clearContents();
    grdParms->setRowCount(1);
    m_filling = false;
}

void TfrmIndicatorsCfg::ShowIndicator(const QByteArray &name)
{
    ClearDetails();
    // An unknown name also resets the model's current definition, so ParamCellChanged then ignores
    // edits in the blank row left by ClearDetails.
    const TIndicator *ind = m_model->Show(name);
    if (!ind)
        return;
    // ClearDetails lowered the flag on its way out, so it has to be raised again for the writes
    // below.
    m_filling = true;
    mmRemark->setPlainText(FromGbk(ind->Remark));
    // A definition without parameters keeps one blank row, matching the cleared state. With three
    // parameters there are three rows, 0 to 2, each equal to its parameter's index.
    grdParms->setRowCount(std::max(ind->Parameters.Count(), 1));
    for (int row = 0; row < ind->Parameters.Count(); ++row) {
        const TIndPara *para = ind->Parameters.Items(row);
        grdParms->setItem(row, 0, Cell(para->STitle, false));
        grdParms->setItem(row, 1, Cell(para->Value, true));
    }
    setWindowTitle(FromGbk(m_model->Caption()));
    m_filling = false;
}

void TfrmIndicatorsCfg::ParamCellChanged(QTableWidgetItem *item)
{
    if (m_filling || item->column() != 1)
        return;
    const TIndicator *current = m_model->Current();
    if (!current)
        return;
    // Row i shows parameter i: the first column shows its title, which need not be its name.
    const int row = item->row();
    QString refusal;
    if (m_model->SetParamValueAt(row, ToGbk(item->text()), &refusal))
        return;
    // Refused: the cell shows the value that stays, and the user learns why once the edit is over.
    const TIndPara *para = current->Parameters.Items(row);
    // Putting the old value back emits itemChanged again; the flag keeps that from being checked
    // as another edit.
    m_filling = true;
    // para is null when something was typed into the blank row of a definition without parameters.
    // The cell is emptied, and no box follows because refusal was not filled.
    item->setText(para ? FromGbk(para->Value) : QString());
    m_filling = false;
    if (!refusal.isEmpty()) {
        // The zero timer delays the modal box until control is back in the event loop, outside the
        // cell's change signal. Passing this as context drops the call if the dialog is destroyed
        // first, and refusal is captured by value because the local is gone by then.
        QTimer::singleShot(0, this, [this, refusal] { ShowInfoBox(this, m_boxes.Info, refusal); });
    }
}

void TfrmIndicatorsCfg::IndicatorCellChanged(QTableWidgetItem *item)
{
    if (m_filling || !m_allowEdit)
        return;
    if (item->column() == 1)
        m_model->SetTitle(item->row(), ToGbk(item->text()));
    else if (item->column() == 2)
        m_model->SetGroup(item->row(), StoredGroupName(m_table, item->text()));
}

// The editor works on a local string, so cancelling leaves the model untouched. On acceptance the
// definition is parsed again from the whole text, and grid and details are then refreshed from the
// result, not from what was typed.
void TfrmIndicatorsCfg::EditIndicatorText(int row)
{
    const TIndicator *ind = m_model->Indicators().Items(row);
    if (!ind)
        return;
    QString text = FromGbk(ind->ToText());
    // The editor is this dialog's child: when it comes back accepted, this dialog is still there.
    if (!TfrmIndContent::Execute(this, FromGbk(ind->SName), text, m_table))
        return;
    m_model->SetText(row, ToGbk(text));
    // SetText rewrites the definition in place, so the row still names it.
    const TIndicator *changed = m_model->Indicators().Items(row);
    // Unguarded, these writes would reach IndicatorCellChanged and send the displayed group name
    // back to the model.
    m_filling = true;
    if (QTableWidgetItem *title = grdInds->item(row, 1))
        title->setText(FromGbk(changed->STitle));
    if (QTableWidgetItem *group = grdInds->item(row, 2))
        group->setText(ShownGroupName(m_table, changed->GroupName));
    m_filling = false;
    ShowIndicator(changed->SName);
}

void TfrmIndicatorsCfg::AddIndicator()
{
    if (!m_allowEdit)
        return;
    auto input = MakeDialog<QInputDialog>(this);
    input->setWindowTitle(m_addCaption);
    input->setLabelText(m_addPrompt);
    input->setTextValue(QString());
    const int result = input->exec();
    // The box is this dialog's child: while it is there, so is this dialog.
    if (!input || result != QDialog::Accepted || input->textValue().trimmed().isEmpty())
        return;
    const TIndicator &added = m_model->Add(ToGbk(input->textValue().trimmed()));
    // Counted after Add, so 1 means the list was empty before and the grid's single row is the
    // blank one. That row is then reused as row 0. With three definitions before, the count is 4
    // and the new one goes to row 3.
    const bool wasEmpty = m_model->Indicators().Count() == 1;
    m_filling = true;
    const int row = wasEmpty ? 0 : grdInds->rowCount();
    grdInds->setRowCount(row + 1);
    grdInds->setItem(row, 0, Cell(added.SName, false));
    grdInds->setItem(row, 1, Cell(added.STitle, true));
    grdInds->setItem(row, 2, Cell(ToGbk(ShownGroupName(m_table, added.GroupName)), true));
    m_filling = false;
}

void TfrmIndicatorsCfg::DeleteIndicator()
{
    // currentRow gives -1 when no cell is current; the Items lookup below has to turn that, and
    // the blank row of an empty list, into null.
    const int row = grdInds->currentRow();
    if (!m_allowEdit || !m_model->Indicators().Items(row))
        return;
    if (!AskYesNo(this, m_boxes.Question, m_deleteQuestion))
        return;
    // Has to be compared before Delete, which resets Current and moves the following definitions
    // up, so that the same row would then name another one.
    const bool wasShown = m_model->Indicators().Items(row) == m_model->Current();
    m_model->Delete(row);
    // The rows behind the deleted one shift up by one, so the grid is rebuilt to keep row numbers
    // equal to list indexes.
    FillGrid();
    if (wasShown)
        ClearDetails();
}
