#include "terminal/windows/base/designwidgets.h"

#include "terminal/windows/base/clicklabel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace DesignWidgets {

QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    // A caption or a value, never markup: texts from the text table, a file or the server are
    // shown as they stand (a text that starts with a tag would otherwise be read as rich text).
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

TClickLabel *Link(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new TClickLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QComboBox *List(QWidget *parent, const char *name, const QStringList &items, const QRect &geometry)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setGeometry(geometry);
    return box;
}

QLineEdit *Edit(QWidget *parent, const char *name, const QRect &geometry, int maxLength, bool masked)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (masked)
        edit->setEchoMode(QLineEdit::Password); // shown as "*" (the application style)
    return edit;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

void TabOrder(const QList<QWidget *> &widgets)
{
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

} // namespace DesignWidgets
