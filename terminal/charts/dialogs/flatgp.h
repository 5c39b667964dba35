#pragma once

#include <QImage>
#include <QWidget>

#include "public/gfx/tcolor.h"

// A flat, self-painted button: an optional picture, an optional colour gradient, any of the four
// border lines or a rounded outline, a caption, and a highlight while the mouse is over it or it
// has the keyboard focus. A click hands ModalResult to the dialog it sits in, which closes a
// modal dialog with that result.
//
// Qt reports the mouse leaving a widget at once, so the highlight follows enter and leave
// events; entering one flat button also takes the highlight from any other of the same window.
class TFlatGP : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFlatGP)
    // The text table reads and writes a flat button's caption through this property.
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)

public:
    enum EdgeBorder { ebLeft = 1, ebTop = 2, ebRight = 4, ebBottom = 8 };
    static constexpr int AllEdges = ebLeft | ebTop | ebRight | ebBottom;
    enum TFlatStyle { fsNone, fsColor };
    enum TFlatX { FxLeft, FxTop, FxRight, FxBottom };
    // Thickness of the gradient picture across its direction.
    static constexpr int GradientThickness = 5;

    explicit TFlatGP(QWidget *parent = nullptr);

    // Picture (copied); drawn at (1, 1) or stretched over the button.
    void SetGlyph(const QImage &glyph);
    const QImage &Glyph() const { return m_glyph; }
    void SetStretch(bool on);
    bool Stretch() const { return m_stretch; }
    // Or'ed EdgeBorder values; all four at start.
    void SetEdgeBorders(int edges);
    int EdgeBorders() const { return m_edges; }
    // Shows the parent's background instead of the fill while not highlighted.
    void SetTransparent(bool on);
    bool Transparent() const { return m_transparent; }
    void SetColor(TColor color);
    TColor Color() const { return m_color; }
    void SetColorShadow(TColor color);
    TColor ColorShadow() const { return m_colorShadow; }
    void SetColorBorder(TColor color);
    TColor ColorBorder() const { return m_colorBorder; }
    void SetBeginColor(TColor color);
    TColor BeginColor() const { return m_beginColor; }
    void SetOverColor(TColor color);
    TColor OverColor() const { return m_overColor; }
    void SetFlatStyle(TFlatStyle style);
    TFlatStyle FlatStyle() const { return m_flatStyle; }
    void SetFlatX(TFlatX side);
    TFlatX FlatX() const { return m_flatX; }
    void SetMouseFlat(bool on);
    bool MouseFlat() const { return m_mouseFlat; }
    void SetRound(bool on);
    bool Round() const { return m_round; }
    void SetCaption(const QString &caption);
    const QString &Caption() const { return m_caption; }
    // Qt::AlignLeft, Qt::AlignHCenter (the start) or Qt::AlignRight.
    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetModalResult(int result) { m_modalResult = result; }
    int ModalResult() const { return m_modalResult; }
    // The size of the picture when it was last painted.
    int ImageWidth() const { return m_imageWidth; }
    int ImageHeight() const { return m_imageHeight; }

    // The gradient picture (null without one).
    const QImage &GradientImage() const { return m_gradient; }
    bool Highlighted() const { return m_hovered; }

    // What a click does: the dialog's result, then the clicked signal.
    void Click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void RebuildGradient();
    void SetHighlighted(bool on);

    QImage m_glyph;
    QImage m_gradient;
    bool m_stretch = false;
    int m_edges = AllEdges;
    bool m_transparent = false;
    TColor m_color = clBtnFace;
    TColor m_colorShadow = 0x8396A0;
    TColor m_colorBorder = 0x008000;
    TColor m_beginColor = 0x808080;
    TColor m_overColor = 0xFFFFFF;
    TFlatStyle m_flatStyle = fsNone;
    TFlatX m_flatX = FxTop;
    bool m_mouseFlat = false;
    bool m_round = false;
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    int m_modalResult = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    bool m_hovered = false;
    bool m_pressed = false;
};
