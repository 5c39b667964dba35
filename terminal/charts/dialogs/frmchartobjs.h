#pragma once

#include <QByteArrayList>
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class TIndicators;
class TSYSResources;

// The object list of a chart: one ticked row per shown indicator; OK removes the unticked ones
// from the shown list.
class TfrmChartObjs final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmChartObjs)

public:
    explicit TfrmChartObjs(QWidget *parent = nullptr);

    // The definitions the titles come from (not owned; may stay unset).
    TIndicators *Indicators = nullptr;

    // Runs the list modally (owned by owner, titles from indicators) on the shown names; on OK
    // removes every unticked name, from the last row to the first, and returns true when any
    // was removed. Otherwise (cancelled, or the list went with its owner) shown is left as it
    // was and the result is false.
    static bool Execute(QWidget *owner, TIndicators *indicators, QByteArrayList &shown, TSYSResources *table = nullptr);
    // Puts the caption, note, column heads, buttons and the kind of the rows into the language
    // of the table (before Prepare).
    void ApplyTexts(TSYSResources *table);
    // The halves of Execute around the modal run.
    void Prepare(const QByteArrayList &shown);
    bool Apply(QByteArrayList &shown) const;

    QLabel *lblNote = nullptr;
    QTreeWidget *lvItems = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    QString m_kind; // the third column of every row
};
