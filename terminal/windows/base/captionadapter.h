#pragma once

#include "terminal/core/config/sysresources.h"

#include <QByteArrayList>
#include <QList>
#include <QPointer>

class QObject;
class QWidget;

// The text table translates captions by form and component name; this adapter is where it
// meets the widgets. It walks a form's widgets and actions in creation order, describes their
// captions as a TCaptionedForm for TSYSResources::ApplyToCaptions and writes the translated
// texts back.
//
// What counts as a caption:
//   the form's window title                                   (resource id "Caption")
//   QLabel text, QAbstractButton text, QGroupBox title
//   the tab title of a page of a QTabWidget
//   QAction text (menu items and tool actions)
//   a widget's dynamic property "caption" (panels of our own that show a text)
// A button whose text comes from its default action is skipped (the action is translated).
// Objects without a name and Qt's own inner parts ("qt_...") are skipped, and so are child
// windows (dialogs, message boxes): they are forms of their own. Popup menus belong to the form.
//
// Every translated widget carries the object name the windows' design gives it ("BitBtn4",
// "Label10"); the form's object name is its class id ("frmLoginX"). A tag of 99 (see SetTag)
// keeps the design text.
//
//     TCaptionAdapter::Apply(AppDM->Resources, this);
//
//     TCaptionAdapter captions(form);          // or in two steps
//     resources.ApplyToCaptions(captions.Form());
//     captions.WriteBack();

// The tag of the windows' design: a small integer per object, kept as the dynamic property
// "tag". 99 keeps the design text from being translated.
inline constexpr int KeepDesignTextTag = 99;
void SetTag(QObject *object, int tag);
int TagOf(const QObject *object);

class TCaptionAdapter final
{
public:
    // Collects the captions of Form and of everything it holds.
    explicit TCaptionAdapter(QWidget *form);

    TCaptionedForm &Form() { return m_form; }
    const TCaptionedForm &Form() const { return m_form; }

    // Writes back the captions of Form() that differ from what was collected.
    void WriteBack();
    // Puts the captions back as they were collected (before another language is applied);
    // what the table does not translate (tag 99, captions from actions) is left alone.
    void RestoreCollected();

    // Translates Form's captions with the table (class id: ClassId, or the form's object name),
    // painting suspended meanwhile.
    static void Apply(TSYSResources &Resources, QWidget *Form, const QByteArray &ClassId = {});

private:
    void collect(QObject *object);
    void add(QObject *object);

    QPointer<QWidget> m_root;
    TCaptionedForm m_form;
    QList<QPointer<QObject>> m_objects; // parallel to m_form.Components
    QByteArrayList m_designCaptions;    // the captions as collected, parallel too
    QByteArray m_designFormCaption;
};
