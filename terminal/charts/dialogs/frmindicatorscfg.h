#pragma once

#include <QDialog>

#include <memory>

#include "terminal/charts/control/charttexts.h"
#include "terminal/charts/dialogs/indicatorscfgmodel.h"

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TSYSResources;

// The indicator configuration dialog: the definitions in a grid, the parameters and remarks of
// the one shown, and (when editing is allowed) title and group edits, the full-text editor on a
// double click, and adding and deleting definitions. It works on a copy; only OK assigns the
// copy back to the caller's definitions.
class TfrmIndicatorsCfg final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmIndicatorsCfg(QWidget *parent = nullptr);
    ~TfrmIndicatorsCfg() override;

    // Runs the dialog (owned by owner) modally on a copy of indicators; on OK the copy replaces
    // the definitions and the result is true, otherwise (cancelled, or the dialog went with its
    // owner) they are untouched and the result is false.
    // With a text table the dialog shows its texts in the table's language.
    static bool Execute(QWidget *owner, TIndicators &indicators, bool allowEdit, TSYSResources *table = nullptr);
    // Puts the dialog's captions, column heads and messages into the language of the table
    // (before Prepare, which hands the refusal texts to the model); the text editor opened
    // from it follows the same table.
    void ApplyTexts(TSYSResources *table);
    // The first half of Execute: takes the copy and fills the dialog.
    void Prepare(const TIndicators &indicators, bool allowEdit);

    // Shows the definition of that name in the details (nothing shown when unknown).
    void ShowIndicator(const QByteArray &name);
    const TIndicatorsCfgModel &Model() const { return *m_model; }

    QTableWidget *grdInds = nullptr;
    QTableWidget *grdParms = nullptr;
    QPlainTextEdit *mmRemark = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The handlers of the add and delete buttons and of a double click on a definition row.
    void AddIndicator();
    void DeleteIndicator();
    void EditIndicatorText(int row);

private:
    void FillGrid();
    void ClearDetails();
    void IndicatorCellChanged(QTableWidgetItem *item);
    void ParamCellChanged(QTableWidgetItem *item);

    std::unique_ptr<TIndicatorsCfgModel> m_model;
    TSYSResources *m_table = nullptr;
    TParamRefusalTexts m_refusalTexts;
    QString m_addCaption;
    QString m_addPrompt;
    QString m_deleteQuestion;
    TBoxCaptions m_boxes;
    bool m_allowEdit = false;
    bool m_filling = false;
};
