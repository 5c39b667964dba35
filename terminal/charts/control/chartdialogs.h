#pragma once

#include "terminal/charts/canvas/canvascolor.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;
class TIndicators;

// What the add-text dialog gives back: the colour of its colour box, the text of its memo (GBK)
// and its size field as typed.
struct AddTextInput
{
    CanvasColor Color = 0xC0C0C0;
    QByteArray Text;
    QString Size;
};

// The windows the chart control opens: the add-text dialog, the list of shown indicators
// and the error box. The chart frame gives the control an implementation; without one the
// text tool and the indicator list do nothing and errors go to the standard information box.
class ChartDialogs
{
public:
    virtual ~ChartDialogs();
    // Runs the add-text dialog modally; false when it was cancelled.
    virtual bool AddText(QWidget *owner, AddTextInput &input) = 0;
    // Runs the list of the shown indicators, which may remove names from `shown`; true when
    // names were removed.
    virtual bool ObjectList(QWidget *owner, TIndicators *indicators, QList<QByteArray> &shown) = 0;
    // Shows an error to the user.
    virtual void ShowError(QWidget *owner, const QString &text) = 0;
};
