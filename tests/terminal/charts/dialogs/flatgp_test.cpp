// The flat button: gradient pixels, paint order, border lines, caption, highlight and the
// modal result of a click; and the add-text dialog built with it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

#include "terminal/charts/dialogs/addstr.h"
#include "terminal/charts/dialogs/flatgp.h"
#include "tests/terminal/windows/modaldriver.h"

namespace {

// RGB32 gives every pixel full alpha, so pixels can be compared directly with QRgb values.
QImage Grab(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// TColor keeps red in the low byte and QRgb keeps it in the third, so values must be converted
// before comparing: clRed, 0x0000FF, becomes 0xFFFF0000.
QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

// Counts exact matches only; pixels blended by antialiasing are not included.
int CountPixels(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

// Gradient from $000000 to $0000FF (red) over a 10 x 20 button: line k of n has red
// round(k * 255 / n), k counted from 0 at a top or left start and from 1 at a bottom or right one.
TEST(FlatGP, GradientLinesForEachStartSide)
{
    // The gradient picture has the button's length along the gradient but only a thin strip across
    // it: 5 x 20 for the vertical directions and 10 x 5 for the horizontal ones. Stretching then
    // fills the button.
    const struct
    {
        TFlatGP::TFlatX Side;
        int Width, Height; // of the gradient picture
        bool Rows;
    } cases[] = {
        {TFlatGP::FxTop, 5, 20, true},
        {TFlatGP::FxBottom, 5, 20, true},
        {TFlatGP::FxLeft, 10, 5, false},
        {TFlatGP::FxRight, 10, 5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Side));
        TFlatGP button;
        button.resize(10, 20);
        button.SetBeginColor(0x000000);
        button.SetOverColor(clRed);
        button.SetFlatX(c.Side);
        button.SetFlatStyle(TFlatGP::fsColor);
        const QImage &g = button.GradientImage();
        ASSERT_EQ(g.size(), QSize(c.Width, c.Height));
        EXPECT_TRUE(button.Stretch());
        const int n = c.Rows ? c.Height : c.Width;
        for (int line = 0; line < n; ++line) {
            const bool fromEnd = c.Side == TFlatGP::FxBottom || c.Side == TFlatGP::FxRight;
            const int k = fromEnd ? n - line : line;
            // nearbyint rounds halves to the even number in the default mode. For k 3 of 10, 76.5
            // gives 76, where std::round would give 77, so the two are not interchangeable here.
            const int red = static_cast<int>(std::nearbyint(k * 255.0 / n));
            for (int across = 0; across < TFlatGP::GradientThickness; ++across) {
                const QRgb pixel = c.Rows ? g.pixel(across, line) : g.pixel(line, across);
                ASSERT_EQ(qRed(pixel), red) << "line " << line;
                ASSERT_EQ(qGreen(pixel), 0);
                ASSERT_EQ(qBlue(pixel), 0);
            }
        }
    }
    TFlatGP plain;
    plain.SetFlatX(TFlatGP::FxLeft);
    EXPECT_TRUE(plain.GradientImage().isNull()) << "no gradient without fsColor";
}

TEST(FlatGP, DefaultsOfTheTable)
{
    TFlatGP b;
    EXPECT_EQ(b.size(), QSize(185, 41));
    EXPECT_EQ(b.EdgeBorders(), TFlatGP::AllEdges);
    // Colours are in TColor byte order: 0x8396A0 is red A0, green 96, blue 83.
    EXPECT_EQ(b.ColorShadow(), 0x8396A0);
    EXPECT_EQ(b.ColorBorder(), 0x008000);
    EXPECT_EQ(b.BeginColor(), 0x808080);
    EXPECT_EQ(b.OverColor(), 0xFFFFFF);
    EXPECT_EQ(b.FlatStyle(), TFlatGP::fsNone);
    EXPECT_EQ(b.FlatX(), TFlatGP::FxTop);
    EXPECT_EQ(b.Color(), clBtnFace);
    EXPECT_FALSE(b.Round() || b.Transparent() || b.Stretch() || b.MouseFlat());
    EXPECT_EQ(b.ModalResult(), 0);
}

TEST(FlatGP, BordersFillAndPicture)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    // Blue is used nowhere on the button, so a blue pixel later can only be the parent showing
    // through.
    parent.setPalette(QPalette(QColor(0, 0, 255)));
    parent.resize(60, 40);
    TFlatGP b(&parent);
    b.setGeometry(10, 10, 30, 20);
    b.SetColor(clWhite);
    b.SetColorBorder(clRed);

    // Round with three edges: three straight lines reaching the corners, no bottom line.
    b.SetRound(true);
    // The button is 30 x 20, so its last pixel is (29, 19). Both lower corners are still red
    // without a bottom line, because the left and right lines run the full height.
    b.SetEdgeBorders(TFlatGP::ebLeft | TFlatGP::ebTop | TFlatGP::ebRight);
    QImage img = Grab(b);
    EXPECT_EQ(img.pixel(0, 0), Rgb(clRed));
    EXPECT_EQ(img.pixel(29, 0), Rgb(clRed));
    EXPECT_EQ(img.pixel(0, 19), Rgb(clRed));
    EXPECT_EQ(img.pixel(29, 19), Rgb(clRed));
    EXPECT_EQ(img.pixel(15, 19), Rgb(clWhite)) << "no bottom line";
    EXPECT_EQ(img.pixel(15, 10), Rgb(clWhite));

    // With all four edges the outline is rounded: the corner pixel is not the border's.
    b.SetEdgeBorders(TFlatGP::AllEdges);
    img = Grab(b);
    EXPECT_NE(img.pixel(0, 0), Rgb(clRed));
    EXPECT_EQ(img.pixel(15, 0), Rgb(clRed));
    EXPECT_EQ(img.pixel(15, 19), Rgb(clRed));

    // Transparent: the parent's blue shows inside; hovered, the shadow colour fills.
    b.SetRound(false);
    b.SetEdgeBorders(0);
    b.SetTransparent(true);
    parent.show();
    // The parent is grabbed here, so coordinates are the parent's: (25, 20) is the button's own
    // (15, 10), as it sits at (10, 10).
    img = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.pixel(25, 20), qRgb(0, 0, 255));
    // Sent directly, so the result does not depend on where the real mouse pointer is. No leave
    // event follows, and the button stays highlighted for the rest of the test.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(&b, &enter);
    img = Grab(b);
    EXPECT_EQ(img.pixel(15, 10), Rgb(0x8396A0));

    // The picture at (1, 1), unstretched, under the gradient when there is one.
    QImage glyph(4, 4, QImage::Format_RGB32);
    // Four pixels from (1, 1) reach to (4, 4), so (5, 5) is the first one outside. A stretched
    // picture would cover it.
    glyph.fill(qRgb(0, 255, 0));
    b.SetGlyph(glyph);
    img = Grab(b);
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(4, 4), qRgb(0, 255, 0));
    EXPECT_NE(img.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(b.ImageWidth(), 4);
    // With both ends black the whole gradient is black, so any green left inside the picture's
    // area would mean the wrong paint order.
    b.SetBeginColor(clBlack);
    b.SetOverColor(clBlack);
    b.SetFlatStyle(TFlatGP::fsColor);
    img = Grab(b);
    EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 0)) << "the gradient lies over the picture";
}

TEST(FlatGP, DisabledCaptionIsEmbossedAndTakesNoFocusHighlight)
{
    TFlatGP b;
    b.resize(80, 24);
    b.SetEdgeBorders(0);
    b.SetColor(clWhite);
    b.SetCaption(QStringLiteral("WWWW"));
    b.setEnabled(false);
    QFocusEvent focusIn(QEvent::FocusIn);
    // The event goes straight to the button, past Qt's own focus handling, so the button itself
    // has to ignore it while disabled.
    QApplication::sendEvent(&b, &focusIn);
    EXPECT_FALSE(b.Highlighted());
    const QImage img = Grab(b);
    // The disabled caption is drawn in two colours, shadow and highlight. The border is switched
    // off and the fill is white, so shadow pixels come from the text.
    EXPECT_GT(CountPixels(img, Rgb(clBtnShadow)), 0);
    EXPECT_GT(CountPixels(img, Rgb(clBtnHighlight)), 0);

    b.setEnabled(true);
    QApplication::sendEvent(&b, &focusIn);
    EXPECT_TRUE(b.Highlighted());
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&b, &focusOut);
    EXPECT_FALSE(b.Highlighted());
    const QImage enabled = Grab(b);
    EXPECT_EQ(CountPixels(enabled, Rgb(clBtnShadow)), 0) << "an enabled caption is drawn once";
}

TEST(FlatGP, HighlightMovesBetweenButtonsAndClearsOnLeave)
{
    QWidget window;
    TFlatGP a(&window);
    TFlatGP b(&window);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&a, &enter);
    EXPECT_TRUE(a.Highlighted());
    // Entering b has to clear the highlight of a, which got no leave event; a button that tracked
    // just its own events would leave both lit.
    QApplication::sendEvent(&b, &enter); // no leave for a reached it
    EXPECT_FALSE(a.Highlighted());
    EXPECT_TRUE(b.Highlighted());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    EXPECT_FALSE(b.Highlighted());
}

TEST(FlatGP, ClickEndsItsModalDialogWithItsResult)
{
    QDialog dialog;
    TFlatGP button(&dialog);
    button.SetModalResult(1);
    int clicks = 0;
    QObject::connect(&button, &TFlatGP::clicked, [&clicks] { ++clicks; });
    // exec() blocks, so the click is queued beforehand and runs once the dialog's event loop
    // starts. The button's modal result then becomes the return value of exec().
    QTimer::singleShot(0, &button, [&button] { QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5)); });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(clicks, 1);

    // Without a modal result a click only raises the event.
    button.SetModalResult(0);
    // Shown without exec() this time. The dialog must stay open, while the signal is raised as
    // before.
    dialog.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(clicks, 2);
}

TEST(AddStr, HandsBackColourTextAndSize)
{
    // The handlers are set up before any window opens, as exec() below blocks. They run nested:
    // the add-text handler clicks the colour button, which opens the colour dialog, and its
    // handler accepts that one before the click returns.
    vlmtest::ModalDriver driver;
    driver.onWindow<QColorDialog>([](QColorDialog *colours) {
        colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
        colours->accept();
    });
    driver.onWindow<TAddStr>([](TAddStr *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加文字"));
        EXPECT_EQ(dialog->Edit1->value(), 8);
        dialog->Memo1->setPlainText(QStringLiteral("支撑位"));
        // QSpinBox limits the value to its range, so 150 becomes the 99 expected below.
        dialog->Edit1->setValue(150); // beyond the spin box's range
        dialog->FColor->Click();
        // The colour can be checked at once, because Click() returns after the colour dialog has
        // closed.
        EXPECT_EQ(dialog->Color(), RGBToColor(0x12, 0x34, 0x56));
        dialog->btnOK->Click();
    });
    TAddStr dialog;
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // The dialog is closed by now, but its values must still be readable, since callers fetch them
    // after exec().
    EXPECT_EQ(dialog.Text(), QStringLiteral("支撑位"));
    EXPECT_EQ(dialog.FontSize(), 99);
    EXPECT_EQ(dialog.Color(), RGBToColor(0x12, 0x34, 0x56));
}

TEST(AddTextDialog, EnterIsTheOKButtonAndEscapeCancels)
{
    {
        TAddStr dialog;
        dialog.show();
        QTest::keyClicks(dialog.Memo1, QStringLiteral("abc"));
        // A plain text edit would take Return as a line break, so the dialog has to catch the key
        // first. The text must come back without an added break.
        QTest::keyClick(dialog.Memo1, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Text(), QStringLiteral("abc"));
    }
    {
        // Shift+Enter breaks the line; Enter in the size field is OK too.
        TAddStr dialog;
        dialog.show();
        QTest::keyClicks(dialog.Memo1, QStringLiteral("a"));
        QTest::keyClick(dialog.Memo1, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(dialog.Memo1, QStringLiteral("b"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Text(), QStringLiteral("a\nb"));
        // Key_Enter is the keypad key, distinct from Key_Return, so both keys are covered across
        // the two blocks.
        QTest::keyClick(dialog.Edit1, Qt::Key_Enter);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        TAddStr dialog;
        dialog.show();
        QTest::keyClick(dialog.Memo1, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Rejected is 0, which is also the result of a fresh dialog, so it is this check that
        // proves Escape closed it.
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
