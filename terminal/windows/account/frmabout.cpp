/*
 * Builds the about box and fills it from the distribution's record. ShowAbout runs the steps in
 * order: it creates the dialog, applies the captions, calls FillAbout and then blocks in exec.
 * FillAbout decodes the GBK fields and the picture, then leaves the version line and the statement
 * to static helpers that touch no widget and can be called without a dialog. The dialog keeps a
 * pointer to the distribution, not a copy, so the record must outlive every use made of that
 * pointer.
 */
#include "terminal/windows/account/frmabout.h"
#include "public/gui/apptitle.h"
#include "public/gui/dialogptr.h"

#include "public/gbktext.h"
#include "public/gui/distpicture.h"
#include "public/softdistribution.h"
#include "public/tools.h"
#include "terminal/core/config/sysresources.h"
#include "terminal/core/config/textformat.h"
#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/captionadapter.h"
#include "terminal/windows/base/designwidgets.h"
#include "terminal/windows/base/offlinetextbrowser.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFont(DesignFont(QStringLiteral("宋体"), 13));
    // The children sit at fixed positions, so the size is fixed too: 16 pixels of margin on both
    // sides leave 388 of the 420 for the texts.
    setFixedSize(420, 360);

    imgTitle = new QLabel(this);
    imgTitle->setObjectName(QStringLiteral("imgTitle"));
    imgTitle->setGeometry(16, 12, 388, 64);
    imgTitle->setAlignment(Qt::AlignCenter);
    // Texts of the distribution are shown as they stand, never read as markup.
    auto text = [this](const char *name, const QRect &r, int pixels, bool bold) {
        QLabel *l = DesignWidgets::Label(this, name, QString(), r);
        l->setTextFormat(Qt::PlainText);
        l->setFont(DesignFont(QStringLiteral("宋体"), pixels, bold));
        return l;
    };
    lblSoftName = text("lblSoftName", QRect(16, 84, 388, 22), 16, true);
    lblCompName = text("lblCompName", QRect(16, 110, 388, 20), 13, false);
    lblVersion = text("lblVersion", QRect(16, 132, 388, 20), 13, false);
    txtStatement = new TOfflineTextBrowser(this);
    txtStatement->setObjectName(QStringLiteral("txtStatement"));
    txtStatement->setGeometry(16, 158, 388, 146);
    btnOK = DesignWidgets::Button(this, "btnOK", QStringLiteral("退出"), QRect(324, 316, 80, 28));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);
}

// Serves as the default for the table lookup, as the template when none is given, and as the
// pattern passed along with a template.
const char *const TfrmAbout::VersionLineText = "Version: %s Build %s";

QString TfrmAbout::VersionLine(const QString &VersionText, int Major, int Minor, int Release, int Build,
                               const QByteArray &Template)
{
    if (VersionText.isEmpty() || VersionText == QLatin1String("-1"))
        return {};
    // Minor and release are written next to each other without a point.
    const QString number = QStringLiteral("%1.%2%3").arg(Major).arg(Minor).arg(Release);
    // Both arguments are strings because both placeholders are "%s"; the number comes first, the
    // build second. For 1, 2, 3, 456 they are "1.23" and "456".
    return FromGbk(TextFormat::format(Template.isEmpty() ? QByteArray(VersionLineText) : Template, VersionLineText,
                                      {number, QString::number(Build)}));
}

QString TfrmAbout::StatementText(const QString &Statement, const QString &CompShortName, bool Html)
{
    static const QRegularExpression placeholder(QStringLiteral("<CompShortName>"),
                                                QRegularExpression::CaseInsensitiveOption);
    // A copy, since replace works in place and the caller's statement must stay as it was.
    QString text = Statement;
    // The firm's name is text: in markup its markup characters are shown, not obeyed.
    return text.replace(placeholder, Html ? CompShortName.toHtmlEscaped() : CompShortName);
}

bool TfrmAbout::StatementIsMarkup(const QString &Statement)
{
    // The placeholder looks like a tag itself; the rest of the statement decides.
    static const QRegularExpression placeholder(QStringLiteral("<CompShortName>"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Works on a copy as well. "About <CompShortName>" is tested as "About " and counts as plain
    // text, while a real tag elsewhere still makes it markup.
    return Qt::mightBeRichText(QString(Statement).remove(placeholder));
}

void TfrmAbout::FillAbout(const TSoftDistribution &Distribution, TSYSResources *Resources)
{
    m_distribution = &Distribution;
    // Set after ShowAbout has applied the captions, so this title is the one that stands.
    setWindowTitle(AppTitle());

    const QImage picture = DecodeDistPicture(Distribution.ImgCompTitle);
    // A picture that can't be decoded clears the label, which also removes one left by an earlier
    // filling.
    imgTitle->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    const QString compShortName = FromGbk(Distribution.CompShortName);
    lblSoftName->setText(FromGbk(Distribution.SoftName));
    lblCompName->setText(compShortName);

    int major = 0, minor = 0, release = 0, build = 0;
    const QString version = GetFileVersionStr(GetAppFileName(), major, minor, release, build);
    const QByteArray line =
        Resources ? Resources->GetResource("frmAbout", "VersionLine", VersionLineText) : QByteArray(VersionLineText);
    lblVersion->setText(VersionLine(version, major, minor, release, build, line));

    const QString statement = FromGbk(Distribution.SoftStatement);
    // Decided on the raw statement, before the name goes in: a "<" in the firm's name must not
    // turn plain text into markup. Both calls pass the same answer on as Html, so the name is
    // escaped exactly when the text is shown as markup.
    if (StatementIsMarkup(statement))
        txtStatement->ShowArticle(StatementText(statement, compShortName, true), true);
    else
        txtStatement->setPlainText(StatementText(statement, compShortName, false));
}

void TfrmAbout::ShowAbout(QWidget *Owner, TSYSResources &Resources, const TSoftDistribution &Distribution)
{
    auto about = MakeDialog<TfrmAbout>(Owner);
    TCaptionAdapter::Apply(Resources, about.get());
    about->FillAbout(Distribution, &Resources);
    about->exec();
}

void TfrmAbout::btnOKClick()
{
    accept();
}
