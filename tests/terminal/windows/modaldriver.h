#pragma once

// Drives the modal windows a test's code opens (message boxes, dialogs run with exec()): every
// 10 ms it looks at the visible top-level windows; a message box is recorded and closed with its
// default button, and a dialog of a watched kind is handed once to the test's handler, which
// fills it in and closes it. The handlers run inside the nested event loop of the modal window.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <functional>
#include <utility>

namespace vlmtest {

class ModalDriver final : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        Qt::TextFormat format; // how the text was shown (outside text: Qt::PlainText)
    };

    ModalDriver()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start();
    }

    // Handler for the first visible top-level widget of type W (once per widget).
    template <class W> void onWindow(std::function<void(W *)> handler)
    {
        m_handlers.push_back({[](QWidget *w) { return qobject_cast<W *>(w) != nullptr; },
                              [handler](QWidget *w) { handler(qobject_cast<W *>(w)); }});
    }

    // A handler for message boxes that decides the button (default: the box's default button).
    void setBoxAnswer(QMessageBox::StandardButton button) { m_answer = button; }

    QList<Box> boxes;

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || m_seen.contains(w))
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                markSeen(w);
                boxes.append({box->windowTitle(), box->text(), box->icon(), box->textFormat()});
                QAbstractButton *button = m_answer != QMessageBox::NoButton ? box->button(m_answer) : nullptr;
                if (!button)
                    button = box->defaultButton();
                if (!button && !box->buttons().isEmpty())
                    button = box->buttons().first();
                QPointer<QMessageBox> guard(box);
                QTimer::singleShot(0, box, [guard, button] {
                    if (guard && button)
                        button->click();
                });
                continue;
            }
            // A handler may open further modal windows: it runs from a fresh timer call, so this
            // poll keeps running inside its nested loop.
            for (const auto &handler : m_handlers) {
                if (handler.accepts(w)) {
                    markSeen(w);
                    QPointer<QWidget> guard(w);
                    auto run = handler.run;
                    QTimer::singleShot(0, this, [guard, run] {
                        if (guard)
                            run(guard);
                    });
                    break;
                }
            }
        }
    }

    // A window is handled once. It leaves the set when it goes: the next window may be made at
    // the same address, and must not be taken for the one before.
    void markSeen(QWidget *w)
    {
        m_seen.insert(w);
        connect(w, &QObject::destroyed, this, [this, w] { m_seen.remove(w); });
    }

    QTimer m_timer;
    QSet<QWidget *> m_seen;
    struct Handler
    {
        std::function<bool(QWidget *)> accepts;
        std::function<void(QWidget *)> run;
    };
    QList<Handler> m_handlers;
    QMessageBox::StandardButton m_answer = QMessageBox::NoButton;
};

} // namespace vlmtest
