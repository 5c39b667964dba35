/*
 * Lists the indicators on a chart as ticked rows and drops the unticked names from the caller's
 * list after OK. Execute sets the order: texts, indicators, Prepare, the modal run, Apply. Row i
 * stands for shown[i] from Prepare to Apply, so the rows must not be sorted or moved in between.
 * ApplyTexts comes before Prepare because it supplies the text of the third column.
 */
#include "terminal/charts/dialogs/frmchartobjs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "public/gbktext.h"
#include "public/gui/dialogptr.h"
#include "terminal/charts/data/indicators.h"
#include "terminal/charts/dialogs/chartformtexts.h"

TfrmChartObjs::TfrmChartObjs(QWidget *parent) : QDialog(parent)
{
    // The name is the class id under which the texts are looked up, so it must be set before
    // ApplyTexts runs at the end.
    setObjectName(QStringLiteral("frmChartObjs"));
    setWindowTitle(QStringLiteral("对象列表"));
    lblNote = new QLabel(QStringLiteral("勾选表示保留指标, 非勾选表示删除图表指标."), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lvItems = new QTreeWidget(this);
    lvItems->setObjectName(QStringLiteral("lvItems"));
    lvItems->setColumnCount(3);
    lvItems->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("标题"), QStringLiteral("类别")});
    lvItems->setRootIsDecorated(false);
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addWidget(lvItems, 1);
    layout->addLayout(buttons);
    resize(380, 300);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without a table this fills m_kind with its built-in text, so Prepare works even if no table
    // is ever given.
    ApplyTexts(nullptr);
}

void TfrmChartObjs::ApplyTexts(TSYSResources *table)
{
    TChartFormTexts texts(table, this);
    texts.ApplyToCaptions();
    // Column heads are not captions of named child widgets, so ApplyToCaptions does not reach them
    // and they are looked up by the name of the tree.
    lvItems->setHeaderLabels(
        texts.Heads("lvItems", {QStringLiteral("名称"), QStringLiteral("标题"), QStringLiteral("类别")}));
    m_kind = texts.Text("IndicatorKind", "指标");
}

void TfrmChartObjs::Prepare(const QByteArrayList &shown)
{
    lvItems->clear();
    for (const QByteArray &name : shown) {
        // A name without a definition still gets a row, with an empty title, since skipping it
        // would shift the rows against shown.
        const TIndicator *ind = Indicators ? Indicators->FindByName(name) : nullptr;
        auto *row = new QTreeWidgetItem(lvItems, {FromGbk(name), ind ? FromGbk(ind->STitle) : QString(), m_kind});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Checked);
    }
}

bool TfrmChartObjs::Apply(QByteArrayList &shown) const
{
    bool removed = false;
    // Going backwards keeps the lower indices valid. With A, B, C and rows 0 and 2 unticked, C
    // goes first and then A, leaving B; going forwards, removing A would move C to index 1, and
    // row 2 would no longer find it.
    for (int row = lvItems->topLevelItemCount() - 1; row >= 0; --row) {
        if (lvItems->topLevelItem(row)->checkState(0) == Qt::Checked || row >= shown.size())
            continue;
        shown.removeAt(row);
        removed = true;
    }
    return removed;
}

bool TfrmChartObjs::Execute(QWidget *owner, TIndicators *indicators, QByteArrayList &shown, TSYSResources *table)
{
    auto dialog = MakeDialog<TfrmChartObjs>(owner);
    dialog->ApplyTexts(table);
    dialog->Indicators = indicators;
    dialog->Prepare(shown);
    const int result = dialog->exec();
    if (!dialog || result != QDialog::Accepted)
        return false;
    return dialog->Apply(shown);
}
