#include "terminal/charts/dialogs/chartwindows.h"

#include "public/gbktext.h"
#include "public/gui/messagebox.h"
#include "terminal/charts/dialogs/addstr.h"
#include "terminal/charts/dialogs/frmchartobjs.h"

bool TChartWindows::AddText(QWidget *owner, AddTextInput &input)
{
    TAddStr dialog(owner);
    dialog.SetColor(static_cast<TColor>(input.Color));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    input.Color = static_cast<CanvasColor>(dialog.Color());
    input.Text = ToGbk(dialog.Text());
    input.Size = QString::number(dialog.FontSize());
    return true;
}

bool TChartWindows::ObjectList(QWidget *owner, TIndicators *indicators, QList<QByteArray> &shown)
{
    TfrmChartObjs dialog(owner);
    dialog.Indicators = indicators;
    return dialog.Execute(shown);
}

void TChartWindows::ShowError(QWidget *owner, const QString &text)
{
    ShowInfoBox(owner, text);
}
