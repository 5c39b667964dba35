/*
 * Builds a fixed-size dialog with a heading above a read-only text box. The constructor sets only
 * the built-in texts; FormCreate, run afterwards by the base's creation step, translates them,
 * loads the agreement file if there is one and centres the dialog.
 */
#include "terminal/windows/base/frmwarningdlg.h"

#include "public/gfx/tcolor.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/login/rtfreader.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmWarningDlg::TfrmWarningDlg(QWidget *parent) : TfrmBaseDlgEx(parent)
{
    // Replaces the name set by the base constructor. GetFormText uses it as the class id, so it
    // must be in place before FormCreate runs.
    setObjectName(QStringLiteral("frmWarningDlg"));
    setWindowTitle(QStringLiteral("文本内容"));
    // The 6-pixel layout margins are added on both sides, giving 639 by 484 and leaving 627 by 472
    // for the content.
    setFixedSize(627 + 2 * 6, 472 + 2 * 6);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    Panel1 = new QLabel(QStringLiteral("请认真阅读以下文字"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFont(DesignFont(QStringLiteral("宋体"), 14, true));
    Panel1->setMinimumHeight(28);
    layout->addWidget(Panel1);

    edtContent = new QTextEdit(this);
    edtContent->setObjectName(QStringLiteral("edtContent"));
    edtContent->setReadOnly(true);
    edtContent->setPlainText(QStringLiteral("入市协议"));
    QPalette palette = edtContent->palette();
    palette.setColor(QPalette::Base, ToQColor(clInfoBk));
    palette.setColor(QPalette::Text, ToQColor(clInfoText));
    edtContent->setPalette(palette);
    edtContent->setStyleSheet(QStringLiteral("QTextEdit { background: %1; }").arg(ToQColor(clInfoBk).name()));
    layout->addWidget(edtContent, 1);
}

void TfrmWarningDlg::FormCreate()
{
    // The base goes first, so the heading is translated and fitted before the content is filled
    // in.
    TfrmBaseDlgEx::FormCreate();
    // The design text stands where the installation has no agreement file.
    edtContent->setPlainText(GetFormText("edtContent", edtContent->toPlainText()));
    // The folder comes from the environment stored just before FormCreate, so this path cannot be
    // built in the constructor.
    const QString file = QDir(Env().ProgramFolder).filePath(QStringLiteral("confirm.rtf"));
    if (QFileInfo::exists(file))
        TRtfReader::LoadFile(file, *edtContent->document());
    // Centred on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
