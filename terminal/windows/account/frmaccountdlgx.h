#pragma once

#include "terminal/windows/base/frmbasedlgex.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TCustomerItem;

// The account's live figures: fourteen read-only fields filled from the customer record when
// the dialog opens and again on every tick that recomputed them.
class TfrmAccountDlgX final : public TfrmBaseDlgEx
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAccountDlgX)

public:
    static constexpr int FigureCount = 14;

    explicit TfrmAccountDlgX(QWidget *parent = nullptr);

    // The fourteen texts of Customer in the order of the fields.
    static QStringList FigureTexts(const TCustomerItem &Customer);
    // Fills the fields from the data module's customer (empty without one).
    void FillFigures();

    QList<QLabel *> Labels;   // "Label1".."Label14"
    QList<QLineEdit *> Edits; // "Edit1".."Edit14"
    QPushButton *btnOK;

protected:
    void FormCreate() override;
    void HandleTick(TTickUpdateObserver *Sender, const TTickRec &Tick) override;
};
