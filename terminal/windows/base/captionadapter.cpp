#include "terminal/windows/base/captionadapter.h"

#include "public/gbktext.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>

namespace {

const char *const kTagProperty = "tag";
const char *const kCaptionProperty = "caption";

// The tab widget and index of a page of a QTabWidget, or nullptr.
QTabWidget *tabOfPage(const QWidget *page, int &index)
{
    const QWidget *stack = page->parentWidget();
    if (!qobject_cast<const QStackedWidget *>(stack))
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    if (!tabs)
        return nullptr;
    index = tabs->indexOf(const_cast<QWidget *>(page));
    return index >= 0 ? tabs : nullptr;
}

// Reads the caption of an object; False when it has none.
bool readCaption(const QObject *object, QString &text)
{
    if (auto *label = qobject_cast<const QLabel *>(object)) {
        text = label->text();
        return true;
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(object)) {
        text = button->text();
        return true;
    }
    if (auto *group = qobject_cast<const QGroupBox *>(object)) {
        text = group->title();
        return true;
    }
    if (auto *menu = qobject_cast<const QMenu *>(object)) {
        text = menu->title();
        return true;
    }
    if (auto *action = qobject_cast<const QAction *>(object)) {
        text = action->text();
        return true;
    }
    if (auto *widget = qobject_cast<const QWidget *>(object)) {
        int index = -1;
        if (QTabWidget *tabs = tabOfPage(widget, index)) {
            text = tabs->tabText(index);
            return true;
        }
    }
    const QVariant caption = object->property(kCaptionProperty);
    if (caption.isValid()) {
        text = caption.toString();
        return true;
    }
    return false;
}

void writeCaption(QObject *object, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(object)) {
        // Captions come from a language file: shown as text unless the label was made for markup.
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(object))
        group->setTitle(text);
    else if (auto *menu = qobject_cast<QMenu *>(object))
        menu->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(object))
        action->setText(text);
    else if (auto *widget = qobject_cast<QWidget *>(object)) {
        int index = -1;
        if (QTabWidget *tabs = tabOfPage(widget, index))
            tabs->setTabText(index, text);
        else
            object->setProperty(kCaptionProperty, text);
    } else {
        object->setProperty(kCaptionProperty, text);
    }
}

bool hasAction(const QObject *object)
{
    auto *tool = qobject_cast<const QToolButton *>(object);
    return tool && tool->defaultAction();
}

} // namespace

void SetTag(QObject *object, int tag)
{
    if (object)
        object->setProperty(kTagProperty, tag);
}

int TagOf(const QObject *object)
{
    return object ? object->property(kTagProperty).toInt() : 0;
}

TCaptionAdapter::TCaptionAdapter(QWidget *form) : m_root(form)
{
    if (!form)
        return;
    m_form.Name = ToGbk(form->objectName());
    m_form.Tag = TagOf(form);
    m_form.Caption = ToGbk(form->windowTitle());
    m_designFormCaption = m_form.Caption;
    for (QObject *child : form->children())
        collect(child);
}

void TCaptionAdapter::collect(QObject *object)
{
    // A child window (a dialog, a message box) is a form of its own; a popup menu is part of
    // this form.
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        if (widget->isWindow() && !qobject_cast<QMenu *>(widget))
            return;
    }
    // Qt's own inner parts carry no design caption, but pages of a tab widget live inside one.
    if (!object->objectName().startsWith(QLatin1String("qt_")))
        add(object);
    for (QObject *child : object->children())
        collect(child);
}

void TCaptionAdapter::add(QObject *object)
{
    QString text;
    const bool captioned = readCaption(object, text);
    if (!captioned)
        return;
    TCaptionedComponent c;
    c.Name = ToGbk(object->objectName());
    c.Tag = TagOf(object);
    c.HasAction = hasAction(object);
    c.HasCaption = true;
    c.Caption = ToGbk(text);
    m_form.Components.append(c);
    m_objects.append(QPointer<QObject>(object));
    m_designCaptions.append(c.Caption);
}

void TCaptionAdapter::WriteBack()
{
    if (!m_root)
        return;
    // Only what the table changed is written: writing an unchanged text back could undo a
    // change made through another object (a menu's own action, a button's default action).
    // A text the window has set since it was collected (a page position, a result) is the
    // window's own and stays.
    if (m_form.Caption != m_designFormCaption && ToGbk(m_root->windowTitle()) == m_designFormCaption)
        m_root->setWindowTitle(FromGbk(m_form.Caption));
    for (qsizetype i = 0; i < m_objects.size() && i < m_form.Components.size(); ++i) {
        QObject *object = m_objects[i];
        if (!object || m_form.Components[i].Caption == m_designCaptions[i])
            continue;
        QString current;
        readCaption(object, current);
        if (ToGbk(current) == m_designCaptions[i])
            writeCaption(object, FromGbk(m_form.Components[i].Caption));
    }
}

void TCaptionAdapter::RestoreCollected()
{
    if (!m_root)
        return;
    // What the table never translates (tag 99, captions of actions) is left as it stands.
    if (m_form.Tag != KeepDesignTextTag)
        m_root->setWindowTitle(FromGbk(m_designFormCaption));
    for (qsizetype i = 0; i < m_objects.size() && i < m_designCaptions.size(); ++i) {
        QObject *object = m_objects[i];
        const TCaptionedComponent &c = m_form.Components[i];
        if (!object || c.HasAction || c.Tag == KeepDesignTextTag)
            continue;
        QString current;
        readCaption(object, current);
        const QString design = FromGbk(m_designCaptions[i]);
        if (current != design)
            writeCaption(object, design);
    }
}

void TCaptionAdapter::Apply(TSYSResources &Resources, QWidget *Form, const QByteArray &ClassId)
{
    if (!Form)
        return;
    const bool wasEnabled = Form->updatesEnabled();
    Form->setUpdatesEnabled(false);
    const auto restore = qScopeGuard([Form, wasEnabled] { Form->setUpdatesEnabled(wasEnabled); });
    TCaptionAdapter captions(Form);
    Resources.ApplyToCaptions(captions.Form(), ClassId);
    captions.WriteBack();
}
