#pragma once

#include <QLabel>

// A caption or a picture that acts on a click (links and the close picture of the login
// window): clicked() on a left-button release inside it; a hand cursor by default.
class TClickLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClickLabel)

public:
    explicit TClickLabel(const QString &text = QString(), QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
