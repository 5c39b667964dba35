#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TOfflineTextBrowser;
class TSoftDistribution;
class TSYSResources;

// The about box: the firm's picture, the program's and the firm's names, the version of this
// build and the distribution's statement (simple markup, shown without loading anything).
//
//     TfrmAbout::ShowAbout(this, AppDM->Resources(), AppDM->Distribution());
class TfrmAbout final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAbout)

public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    // Shows an about box over Owner modally: its captions from Resources, filled from
    // Distribution.
    static void ShowAbout(QWidget *Owner, TSYSResources &Resources, const TSoftDistribution &Distribution);
    // The filling step of ShowAbout, for a caller that shows the window itself; the version
    // line in the language of Resources (none: the built-in line).
    void FillAbout(const TSoftDistribution &Distribution, TSYSResources *Resources = nullptr);
    void btnOKClick();

    // The version line of a version text and its four parts ("Version: 1.23 Build 456" for
    // 1.2.3.456); empty when the text is empty or the reader's error value "-1". Template is the
    // text table's line (GBK, "%s" the version and the build); one that does not fit gives way
    // to the built-in line.
    static QString VersionLine(const QString &VersionText, int Major, int Minor, int Release, int Build,
                               const QByteArray &Template = {});
    static const char *const VersionLineText; // the built-in line
    // Statement with every "<CompShortName>" (any letter case) replaced by the firm's name.
    // Html: the statement is markup, so the name goes in as text of the markup.
    static QString StatementText(const QString &Statement, const QString &CompShortName, bool Html);
    // The statement is markup rather than plain text.
    static bool StatementIsMarkup(const QString &Statement);

    // The distribution shown last (not owned).
    const TSoftDistribution *Distribution() const { return m_distribution; }

    QLabel *imgTitle, *lblSoftName, *lblCompName, *lblVersion;
    TOfflineTextBrowser *txtStatement;
    QPushButton *btnOK;

private:
    const TSoftDistribution *m_distribution = nullptr;
};
