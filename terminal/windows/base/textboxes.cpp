/*
 * Makes a message box, gives it the caption from the text table, and runs it until the user closes
 * it.
 */
#include "terminal/windows/base/textboxes.h"

#include "public/gbktext.h"
#include "public/gui/messagebox.h"
#include "terminal/core/config/sysresources.h"

#include <QMessageBox>

namespace {

void Retitle(QMessageBox &Box, TSYSResources *Resources, const char *Key)
{
    if (Resources)
        Box.setWindowTitle(FromGbk(Resources->GetResource({}, Key, ToGbk(Box.windowTitle()))));
}

} // namespace

void ShowInfoBox(TSYSResources *Resources, QWidget *Owner, const QString &Text)
{
    TDialogPtr<QMessageBox> box = MakeInfoBox(Owner, Text);
    // The caption must be set before exec, which returns only once the box is closed.
    Retitle(*box, Resources, "InfoBoxCaption");
    box->exec();
}

bool AskYesNo(TSYSResources *Resources, QWidget *Owner, const QString &Text)
{
    TDialogPtr<QMessageBox> box = MakeYesNoBox(Owner, Text);
    Retitle(*box, Resources, "QuestionBoxCaption");
    // Any result other than Yes counts as no.
    return box->exec() == QMessageBox::Yes;
}
