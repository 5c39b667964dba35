/*
 * Edits an indicator's text in a modal window and lets the user try it out first. Execute puts the
 * text into the memo and copies it back only after OK, while the compile button runs CheckFormula
 * on the memo and shows the outcome in a box. The check does not guard the OK button: a text that
 * fails it, or was never checked, can still be accepted.
 */
#include "terminal/charts/dialogs/frmindcontent.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

#include "public/gui/dialogptr.h"
#include "public/gui/messagebox.h"
#include "terminal/charts/dialogs/chartformtexts.h"
#include "terminal/charts/formula/gs.h"

TfrmIndContent::TfrmIndContent(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIndContent"));
    // The caption names the definition edited: data, not a text of the table.
    setProperty("tag", 99);
    mmConent = new QPlainTextEdit(this);
    mmConent->setObjectName(QStringLiteral("mmConent"));
    // A long formula line stays on one line and is reached with the scroll bar, so the lines seen
    // are the lines of the text.
    mmConent->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmConent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmConent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCompile = new QPushButton(QStringLiteral("编译"), this);
    btnCompile->setObjectName(QStringLiteral("btnCompile"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCompile);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mmConent, 1);
    layout->addLayout(buttons);
    resize(560, 420);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCompile, &QPushButton::clicked, this, &TfrmIndContent::CompileCheck);
    // Needs the object name and the tag set above. It also fills the check's messages and box
    // captions, so the compile button works without a table.
    ApplyTexts(nullptr);
}

void TfrmIndContent::ApplyTexts(TSYSResources *table)
{
    TChartFormTexts texts(table, this);
    texts.ApplyToCaptions();
    m_passed = texts.Text("CompilePassed", "编译通过");
    m_failed = texts.Text("CompileFailed", "代码错误");
    m_boxes = BoxCaptions(table);
}

bool TfrmIndContent::Execute(QWidget *owner, const QString &caption, QString &text, TSYSResources *table)
{
    auto editor = MakeDialog<TfrmIndContent>(owner);
    editor->ApplyTexts(table);
    // This comes after ApplyTexts, so the caller's caption is the one that stays.
    editor->setWindowTitle(caption);
    editor->mmConent->setPlainText(text);
    const int result = editor->exec();
    if (!editor || result != QDialog::Accepted)
        return false;
    text = editor->mmConent->toPlainText();
    return true;
}

bool TfrmIndContent::CheckFormula(const QString &text)
{
    // One entry per bar, so the three arrays must keep the same length. The first two bars share a
    // date and the later ones each have a new one, so a formula that compares neighbouring dates
    // meets both cases.
    static constexpr std::array<double, 6> close = {0.191, 0.382, 0.5, 0.618, 0.809, 1.0};
    static constexpr std::array<double, 6> date = {20120101, 20120101, 20120102, 20120103, 20120104, 20120105};
    static constexpr std::array<double, 6> time = {1010, 1011, 1012, 1013, 1014, 1015};
    TGS gs;
    // Only these three series exist: close must not stand in for the other prices here.
    gs.SetCloseStandsIn(false);
    // The arrays are static, so the pointers handed over stay valid for longer than gs lives.
    gs.AddValues("Close", close.data(), static_cast<int>(close.size()));
    gs.AddValues("Date", date.data(), static_cast<int>(date.size()));
    gs.AddValues("Time", time.data(), static_cast<int>(time.size()));
    // A text that compiles to no code passes without a run. Otherwise Run must return the full
    // number of code entries: with 4 entries, a result of 4 passes and a result of 2 does not.
    if (!gs.Compile(text.toStdString()))
        return false;
    // A program that compiled but stops at a statement (an unknown series, a failing
    // function) does not pass either.
    return gs.Code().empty() || gs.Run() == static_cast<int>(gs.Code().size());
}

void TfrmIndContent::CompileCheck()
{
    // Checks the memo as it stands, including edits not yet accepted, and changes nothing in it.
    ShowInfoBox(this, m_boxes.Info, CheckFormula(mmConent->toPlainText()) ? m_passed : m_failed);
}
