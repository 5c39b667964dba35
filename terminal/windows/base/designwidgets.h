#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TClickLabel;

// Builders for windows laid out at fixed positions as designed: each widget gets its design
// name (the text table translates by it), its parent and its rectangle in one call.
namespace DesignWidgets {

QLabel *Label(QWidget *parent, const char *name, const QString &text, const QRect &geometry);
TClickLabel *Link(QWidget *parent, const char *name, const QString &text, const QRect &geometry);
// A drop-down list (not editable) holding Items.
QComboBox *List(QWidget *parent, const char *name, const QStringList &items, const QRect &geometry);
// MaxLength 0: no limit.
QLineEdit *Edit(QWidget *parent, const char *name, const QRect &geometry, int maxLength = 0, bool masked = false);
// A push button that does not take the Enter key unless made the default.
QPushButton *Button(QWidget *parent, const char *name, const QString &text, const QRect &geometry);
// Tab order along the list.
void TabOrder(const QList<QWidget *> &widgets);

} // namespace DesignWidgets
