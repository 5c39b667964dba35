/*
 * Translates the title and widget captions of one chart dialog and looks up its other texts, all
 * under the form's object name as class id. Captions are first gathered into a record of GBK
 * names, tags and texts, the table then works on that record, and entries that changed are written
 * back to the widgets. Without a table the captions stay untouched and the lookups give the
 * built-in text.
 */
#include "terminal/charts/dialogs/chartformtexts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "public/gbktext.h"
#include "terminal/core/config/sysresources.h"

namespace {

// The caption a widget shows, by the kinds the text table translates.
bool ReadCaption(const QWidget *w, QString &text)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    else if (auto *group = qobject_cast<const QGroupBox *>(w))
        text = group->title();
    else if (const QVariant caption = w->property("caption"); caption.isValid())
        text = caption.toString();
    else
        return false;
    return true;
}

void WriteCaption(QWidget *w, const QString &text)
{
    // The kinds are tested in the same order as in ReadCaption, so a text goes back to the place
    // it was read from. The last branch needs no check, because only widgets that ReadCaption
    // accepted get here.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // Plain text keeps a table text with markup characters from being shown as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        group->setTitle(text);
    } else {
        w->setProperty("caption", text);
    }
}

} // namespace

// The class id is read once, here, so the form must exist and have its object name before this
// object is built.
TChartFormTexts::TChartFormTexts(TSYSResources *table, QWidget *form)
    : m_table(table)
    , m_form(form)
    , m_classId(ToGbk(form->objectName()))
{
}

void TChartFormTexts::ApplyToCaptions()
{
    if (!m_table)
        return;
    TCaptionedForm form;
    form.Name = m_classId;
    form.Tag = m_form->property("tag").toInt();
    form.Caption = ToGbk(m_form->windowTitle());
    QList<QWidget *> widgets;
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        QString caption;
        // Child windows are forms of their own; Qt's inner parts carry no design caption.
        if (w->window() != m_form || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))
            || !ReadCaption(w, caption))
            continue;
        TCaptionedComponent c;
        c.Name = ToGbk(w->objectName());
        c.Tag = w->property("tag").toInt();
        c.HasCaption = true;
        c.Caption = ToGbk(caption);
        form.Components.append(c);
        // The two lists grow together: index i means the same widget in both, and the write-back
        // below depends on that.
        widgets.append(w);
    }
    const QByteArray title = form.Caption;
    m_table->ApplyToCaptions(form);
    // The comparison is on GBK bytes, so an unchanged title is not rewritten from GBK, which could
    // lose characters that GBK lacks.
    if (form.Caption != title)
        m_form->setWindowTitle(FromGbk(form.Caption));
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        QString before;
        ReadCaption(widgets[i], before);
        const QString after = FromGbk(form.Components[i].Caption);
        if (after != before)
            WriteCaption(widgets[i], after);
    }
}

QByteArray TChartFormTexts::Template(const QByteArray &resId, const char *builtIn) const
{
    const QByteArray text = ToGbk(QString::fromUtf8(builtIn));
    return m_table ? m_table->GetResource(m_classId, resId, text) : text;
}

QString TChartFormTexts::Text(const QByteArray &resId, const char *builtIn) const
{
    return FromGbk(Template(resId, builtIn));
}

QStringList TChartFormTexts::Heads(const QByteArray &grid, const QStringList &builtIn) const
{
    if (!m_table)
        return builtIn;
    QStringList out;
    // Columns count from 0 in the key, and each built-in head is the default for its own column,
    // so the result has as many heads as builtIn.
    for (qsizetype c = 0; c < builtIn.size(); ++c)
        out << FromGbk(m_table->GetResource(m_classId, TSYSResources::GridTitleKey(grid, int(c)), ToGbk(builtIn[c])));
    return out;
}
