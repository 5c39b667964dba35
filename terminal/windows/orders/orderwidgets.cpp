/*
 * Builds the small widgets and the two pages that order dialogs share, and turns down bad input in
 * one way. WaitingPage and ResultPage assemble their content from Label and Button, so texts stay
 * plain and buttons leave Enter alone there too. RefuseField and RefuseNonPositive only choose a
 * message; RefuseWithText does the marking and the telling for both.
 */
#include "terminal/windows/orders/orderwidgets.h"

#include "terminal/windows/base/appstyle.h"
#include "terminal/windows/base/frmbasedlgex.h"
#include "terminal/windows/base/textboxes.h"
#include "terminal/windows/orders/ordertexts.h"
#include "terminal/windows/orders/pricefield.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace OrderWidgets {

QLabel *Label(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Labels show names and texts from the server: never as rich text, which would load what
    // an <img> tag names.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit *ReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // A push button inside a QDialog is auto-default from the start, so Enter in a field could
    // click it.
    button->setAutoDefault(false);
    return button;
}

QWidget *WaitingPage(const char *name, QPushButton *&button, const char *buttonName)
{
    // The page has no parent: the caller has to place it in one or delete it. The button handed
    // back belongs to the page and goes with it.
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto *v = new QVBoxLayout(page);
    v->addStretch();
    auto *first = Label(page, "lblWaiting1", QStringLiteral("请等待,订单正在处理..."));
    first->setFont(DesignFont(QStringLiteral("宋体"), 15, true));
    v->addWidget(first, 0, Qt::AlignHCenter);
    v->addWidget(Label(page, "lblWaiting2", QStringLiteral("请等待系统回应,可能需要等一会")), 0, Qt::AlignHCenter);
    v->addStretch();
    button = Button(page, buttonName, QStringLiteral("取消操作"));
    v->addWidget(button, 0, Qt::AlignRight);
    return page;
}

void RefuseField(TfrmBaseDlgEx &Dialog, QWidget *Field, const QString &Caption)
{
    RefuseWithText(Dialog, Field, OrderTexts::InvalidField(Dialog, Caption));
}

void RefuseNonPositive(TfrmBaseDlgEx &Dialog, QWidget *Field, const QString &Caption)
{
    RefuseWithText(Dialog, Field, OrderTexts::NonPositivePrice(Dialog, Caption));
}

void RefuseWithText(TfrmBaseDlgEx &Dialog, QWidget *Field, const QString &Text)
{
    // The cast gives null for a null Field and for other widgets, so just price fields turn red.
    // The red stays until SetTextColor is called again.
    if (auto *price = qobject_cast<TPriceField *>(Field))
        price->SetTextColor(clRed);
    // Field may be null; then only the message appears.
    if (Field)
        Field->setFocus();
    ShowInfoBox(Dialog.Resources(), &Dialog, Text);
}

QWidget *ResultPage(const char *name, QLabel *&text, const char *textName, QPushButton *&button, const char *buttonName)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto *v = new QVBoxLayout(page);
    v->addStretch();
    text = Label(page, textName);
    text->setAlignment(Qt::AlignCenter);
    // Without wrapping, a long result text would widen the page.
    text->setWordWrap(true);
    text->setFont(DesignFont(QStringLiteral("宋体"), 14, true));
    v->addWidget(text);
    v->addStretch();
    button = Button(page, buttonName, QStringLiteral("确定"));
    v->addWidget(button, 0, Qt::AlignRight);
    return page;
}

} // namespace OrderWidgets
