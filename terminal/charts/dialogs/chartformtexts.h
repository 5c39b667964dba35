#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;
class TSYSResources;

// Puts a chart dialog into the language of the text table. The chart dialogs sit below the
// window layer, so they are translated here by the same rules the windows follow: the form's
// object name is the class id, "Caption" its window title (unless its tag property is 99), every
// named label, button and flat button ("caption" property) a resource id; the design text is the
// default. Texts the form shows elsewhere (column heads, messages) are looked up in the same
// section. Without a table every text stays the built-in Chinese one.
//
//     TChartFormTexts texts(table, this);
//     texts.ApplyToCaptions();
//     m_deleteQuestion = texts.Text("DeleteQuestion", "是否确定要删除该指标？");
class TChartFormTexts final
{
public:
    TChartFormTexts(TSYSResources *table, QWidget *form);

    // Translates the window title and the captions of the form's named widgets.
    void ApplyToCaptions();
    // The text of resId in the form's section; builtIn (UTF-8) is the default.
    QString Text(const QByteArray &resId, const char *builtIn) const;
    // The column heads of a grid of the form: "<grid>_GridTitle(<column>)".
    QStringList Heads(const QByteArray &grid, const QStringList &builtIn) const;
    // The GBK text of resId, for a template filled in later.
    QByteArray Template(const QByteArray &resId, const char *builtIn) const;

private:
    TSYSResources *m_table;
    QWidget *m_form;
    QByteArray m_classId;
};
