/*
 * Runs the chart's dialogs modally with the text table set beforehand and hands their results back
 * to the chart control. For the add-text dialog only the colour goes in; colour, text and size
 * come out after OK, the text as GBK bytes and the size as a decimal string.
 */
#include "terminal/charts/dialogs/chartwindows.h"

#include "public/gbktext.h"
#include "public/gui/dialogptr.h"
#include "public/gui/messagebox.h"
#include "terminal/charts/control/charttexts.h"
#include "terminal/charts/dialogs/addstr.h"
#include "terminal/charts/dialogs/frmchartobjs.h"

bool TChartWindows::AddText(QWidget *owner, AddTextInput &input)
{
    auto dialog = MakeDialog<TAddStr>(owner);
    dialog->ApplyTexts(m_table);
    dialog->SetColor(static_cast<TColor>(input.Color));
    const int result = dialog->exec();
    // The pointer is tested first because the dialog can be gone with its owner by the time exec
    // returns.
    if (!dialog || result != QDialog::Accepted)
        return false;
    input.Color = static_cast<CanvasColor>(dialog->Color());
    input.Text = ToGbk(dialog->Text());
    input.Size = QString::number(dialog->FontSize());
    return true;
}

bool TChartWindows::ObjectList(QWidget *owner, TIndicators *indicators, QList<QByteArray> &shown)
{
    return TfrmChartObjs::Execute(owner, indicators, shown, m_table);
}

void TChartWindows::ShowError(QWidget *owner, const QString &text)
{
    ShowInfoBox(owner, BoxCaptions(m_table).Info, text);
}
