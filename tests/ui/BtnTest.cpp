// The push button: its inset look pixel by pixel, caption and focus drawing,
// glyphs and their cache, stock kinds, and the clicks and keys that end a dialog.
#include "controls/NBtn.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

namespace {

// Tests a push button from the outside: it is painted into images whose pixels are compared with
// known colours, and mouse and key events are sent to it in shown windows. The look tests give the
// widget a fixed palette and font, render it, and reduce the image to sets of pixels or their
// bounds. The glyph tests also drive the glyph objects directly, with the cache they share across
// the process, so a glyph object left alive by one test would disturb the cache test. Focus and
// dialog tests use fixtures that wait for their window to become active, since focus depends on
// it.
const QColor FaceC(200, 200, 200);
const QColor ShadowC(100, 100, 100);
const QColor LightC(250, 250, 250);
const QColor TextC(0, 0, 0);
// The same black as TextC and the outline, so a search for caption pixels has to stay within
// Inside or it also picks up the outline.
const QColor FrameC(0, 0, 0);
const QColor Olive(128, 128, 0);

// Distinct system colours and a font without smoothing, so every pixel is exact.
void UseTestLook(QWidget& W)
{
    QPalette P = W.palette();
    // A widget that is not in the active window draws from the Inactive group and a disabled one
    // from Disabled; giving the three groups equal colours lets one set of expected values serve
    // them.
    for (const auto G : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        P.setColor(G, QPalette::Button, FaceC);
        P.setColor(G, QPalette::Window, FaceC);
        P.setColor(G, QPalette::Dark, ShadowC);
        P.setColor(G, QPalette::Light, LightC);
        P.setColor(G, QPalette::ButtonText, TextC);
        P.setColor(G, QPalette::Shadow, FrameC);
    }
    W.setPalette(P);
    QFont F(QStringLiteral("MS Sans Serif"));
    // A size in pixels does not depend on the screen's resolution, as one in points would.
    F.setPixelSize(11);
    // Smoothing would blend text with face colour at the edges of letters, and the exact
    // comparison in PixelsOf would miss those pixels.
    F.setStyleStrategy(QFont::NoAntialias);
    W.setFont(F);
}

QImage Render(QWidget& W)
{
    // grab() paints the widget even when it was never shown, so the look tests need no window. The
    // image is in device pixels, so the coordinates used here hold for a device pixel ratio of 1.
    return W.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor At(const QImage& Img, int X, int Y)
{
    return Img.pixelColor(X, Y);
}

// Pixels of one colour inside a region.
std::set<std::pair<int, int>> PixelsOf(const QImage& Img, const QColor& C, const QRect& Region)
{
    std::set<std::pair<int, int>> S;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. Inside, for
    // example, spans x 3 to 71 and y 3 to 21.
    for (int Y = Region.top(); Y <= Region.bottom(); ++Y)
        for (int X = Region.left(); X <= Region.right(); ++X)
            if (Img.pixelColor(X, Y) == C)
                S.insert({X, Y});
    return S;
}

// Unites one-pixel rectangles, starting from a null one that adds nothing: pixels (3,4) and (5,9)
// give QRect(3, 4, 3, 6). An empty set gives a null rectangle, so callers check for ink first
// where two empty results would agree.
QRect BoundsOf(const std::set<std::pair<int, int>>& S)
{
    QRect R;
    for (const auto& [X, Y] : S)
        R |= QRect(X, Y, 1, 1);
    return R;
}

// Inside the inner ring of a 75 x 25 button: face and caption only.
const QRect Inside(3, 3, 69, 19);

// A glyph of one colour with an olive lower-left pixel, which is left out.
QImage SolidGlyph(int W, int H, const QColor& C)
{
    QImage G(W, H, QImage::Format_RGB32);
    G.fill(C);
    // The lower-left pixel sets the colour that is left out when the glyph is drawn, so a 16 x 16
    // glyph shows 256 - 1 = 255 pixels.
    G.setPixelColor(0, H - 1, Olive);
    return G;
}

// One sampled point of the button with the colour expected there when it is up and when it is
// pressed; Where only names the point in a failure message.
struct TPixelCase {
    const char* Where;
    int X, Y;
    QColor Up, Pressed;
};

// A 75 x 25 button; Pressed faces are checked with a DownColor of their own.
const QColor DownC(220, 180, 180);
// Three nested rings and the face, from the outside in. The outer ring and the black outline are
// the same in both states. Pressing turns the light top and left of the inner ring to shadow,
// while its bottom and right take the face's pressed colour. The corners (72,2) and (2,22) are
// shadow either way. The last column is 74 and the last row 24, as the button is 75 x 25.
const TPixelCase InsetPixels[] = {
    {"outer top-left", 0, 0, ShadowC, ShadowC},
    {"outer top", 37, 0, ShadowC, ShadowC},
    {"outer top-right", 74, 0, ShadowC, ShadowC},
    {"outer left", 0, 12, ShadowC, ShadowC},
    {"outer bottom-left", 0, 24, ShadowC, ShadowC},
    {"outer bottom start", 1, 24, LightC, LightC},
    {"outer bottom", 37, 24, LightC, LightC},
    {"outer bottom-right", 74, 24, LightC, LightC},
    {"outer right start", 74, 1, LightC, LightC},
    {"outer right", 74, 12, LightC, LightC},
    {"outline top-left", 1, 1, Qt::black, Qt::black},
    {"outline top", 37, 1, Qt::black, Qt::black},
    {"outline top-right", 73, 1, Qt::black, Qt::black},
    {"outline left", 1, 12, Qt::black, Qt::black},
    {"outline right", 73, 12, Qt::black, Qt::black},
    {"outline bottom-left", 1, 23, Qt::black, Qt::black},
    {"outline bottom", 37, 23, Qt::black, Qt::black},
    {"outline bottom-right", 73, 23, Qt::black, Qt::black},
    {"inner top-left", 2, 2, LightC, ShadowC},
    {"inner top", 37, 2, LightC, ShadowC},
    {"inner top end", 71, 2, LightC, ShadowC},
    {"inner top-right", 72, 2, ShadowC, ShadowC},
    {"inner left", 2, 12, LightC, ShadowC},
    {"inner left end", 2, 21, LightC, ShadowC},
    {"inner bottom-left", 2, 22, ShadowC, ShadowC},
    {"inner bottom", 37, 22, ShadowC, DownC},
    {"inner right", 72, 12, ShadowC, DownC},
    {"inner bottom-right", 72, 22, ShadowC, DownC},
    {"face top-left", 3, 3, FaceC, DownC},
    {"face bottom-right", 71, 21, FaceC, DownC},
};

TEST(BtnLook, InsetUpAndPressedPixels)
{
    TBtn B;
    UseTestLook(B);
    B.SetDownColor(DownC);
    // The sampled coordinates hold for this size only, so the test stops here if it differs.
    ASSERT_EQ(B.size(), QSize(75, 25));
    const QImage Up = Render(B);
    B.setDown(true); // pressed by the mouse or Space
    const QImage Pressed = Render(B);
    // Qt's setDown and the button's own SetDown differ only in the first letter's case. The first
    // is cleared before the second is set, so that Held shows the effect of SetDown alone.
    B.setDown(false);
    B.SetDown(true); // held down by the program
    const QImage Held = Render(B);
    for (const TPixelCase& C : InsetPixels) {
        SCOPED_TRACE(C.Where);
        EXPECT_EQ(At(Up, C.X, C.Y), C.Up);
        EXPECT_EQ(At(Pressed, C.X, C.Y), C.Pressed);
    }
    // Comparing whole images also covers the pixels the table does not sample.
    EXPECT_EQ(Held, Pressed);
}

TEST(BtnLook, HeldDownKeepsFaceColourByDefault)
{
    TBtn B;
    UseTestLook(B);
    B.SetDown(true);
    const QImage Img = Render(B);
    EXPECT_EQ(At(Img, 2, 2), ShadowC);
    EXPECT_EQ(At(Img, 40, 12), FaceC);
    // No down colour was set, so the getter reports the face colour from the palette.
    EXPECT_EQ(B.DownColor(), FaceC);
}

TEST(BtnLook, CaptionLeftOfCentreAndShiftedWhenPressed)
{
    TBtn B;
    UseTestLook(B);
    B.setText(QStringLiteral("H"));
    const QRect Up = BoundsOf(PixelsOf(Render(B), TextC, Inside));
    B.setDown(true);
    const QRect Pressed = BoundsOf(PixelsOf(Render(B), TextC, Inside));
    ASSERT_FALSE(Up.isEmpty());
    // The caption moves as a whole by one pixel right and down; its shape stays the same.
    EXPECT_EQ(Pressed, Up.translated(1, 1));
    // Centred in an area reaching 4 pixels past the left edge: about 2 pixels
    // left of the button's centre (37.5).
    const double Centre = (Up.left() + Up.right() + 1) / 2.0;
    // The area is 79 wide and starts at -4, so its middle is -4 + 39.5 = 35.5. The accepted range
    // of 34 to 37 leaves room for the blank columns a font puts beside the letter, yet excludes a
    // caption centred at 37.5.
    EXPECT_GT(Centre, 37.5 - 3.5);
    EXPECT_LT(Centre, 37.5 - 0.5);
}

TEST(BtnLook, CaptionWithLineBreakTakesTwoLines)
{
    TBtn B;
    UseTestLook(B);
    // The extra height gives two lines room; the search region grows with it to rows 3 to 36,
    // still inside the rings.
    B.resize(75, 40);
    B.setText(QStringLiteral("H"));
    const int OneLine = BoundsOf(PixelsOf(Render(B), TextC, QRect(3, 3, 69, 34))).height();
    B.setText(QStringLiteral("H\nH"));
    const int TwoLines = BoundsOf(PixelsOf(Render(B), TextC, QRect(3, 3, 69, 34))).height();
    // Two letters plus the gap between the lines are taller than twice one letter. A line break
    // drawn as a blank would leave the height as it was.
    EXPECT_GT(TwoLines, 2 * OneLine);
}

TEST(BtnLook, AccessKeyIsNotDrawnAndUnderlinesItsLetter)
{
    TBtn Plain, Marked;
    UseTestLook(Plain);
    UseTestLook(Marked);
    Plain.setText(QStringLiteral("Yes"));
    Marked.setText(QStringLiteral("&Yes"));
    const QRect P = BoundsOf(PixelsOf(Render(Plain), TextC, Inside));
    const QRect M = BoundsOf(PixelsOf(Render(Marked), TextC, Inside));
    // A drawn ampersand would make the marked caption wider than the plain one.
    EXPECT_EQ(M.width(), P.width());
    // None of the letters in "Yes" goes below the baseline, so only an underline can push the
    // lower edge down.
    EXPECT_GT(M.bottom(), P.bottom()); // the underline
}

TEST(BtnLook, DisabledCaptionIsEmbossed)
{
    TBtn B;
    UseTestLook(B);
    B.setText(QStringLiteral("Wg"));
    const auto Ink = PixelsOf(Render(B), TextC, Inside);
    // Without ink the expected sets below would be empty and could match a button that draws no
    // caption at all.
    ASSERT_FALSE(Ink.empty());
    B.setEnabled(false);
    const QImage Img = Render(B);
    // The shadow copy lies where the enabled caption lies; the light copy one
    // pixel right and down shows where the shadow copy does not cover it.
    EXPECT_EQ(PixelsOf(Img, ShadowC, Inside), Ink);
    // Works out the visible part of the light copy from the enabled caption. Each ink pixel moves
    // by (1,1) and counts unless it lands on ink. Ink at (10,5) and (11,6) leaves only (12,7),
    // because (11,6) is covered by the shadow copy.
    std::set<std::pair<int, int>> Light;
    for (const auto& [X, Y] : Ink)
        if (!Ink.count({X + 1, Y + 1}))
            Light.insert({X + 1, Y + 1});
    EXPECT_EQ(PixelsOf(Img, LightC, Inside), Light);
    EXPECT_TRUE(PixelsOf(Img, TextC, Inside).empty());
}

// A window with two buttons and an edit, shown and active, for focus drawing.
class BtnFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The look is set on the window alone; the buttons take palette and font from their
        // parent.
        UseTestLook(Host);
        Host.resize(300, 100);
        A = new TBtn(&Host);
        Other = new TBtn(&Host);
        Other->move(100, 0);
        Edit = new QLineEdit(&Host);
        Edit->move(0, 50);
        Host.show();
        Host.activateWindow();
        // A widget has the focus only while its window is active, so without this wait the
        // setFocus calls in the tests could have no visible effect. A failed ASSERT in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Host));
    }

    // The perimeter of a rectangle: dots where x + y is even, face elsewhere.
    static void ExpectDots(const QImage& Img, const QRect& R)
    {
        // Coordinates are those of the button's own image. The test for an even sum also fits the
        // pressed state: moving the rectangle by (1,1) adds 2 to the sum, so its corner is a dot
        // at (4,4) and at (5,5) alike.
        for (int X = R.left(); X <= R.right(); ++X)
            for (const int Y : {R.top(), R.bottom()}) {
                SCOPED_TRACE(testing::Message() << X << "," << Y);
                EXPECT_EQ(At(Img, X, Y), (X + Y) % 2 == 0 ? TextC : FaceC);
            }
        for (int Y = R.top(); Y <= R.bottom(); ++Y)
            for (const int X : {R.left(), R.right()}) {
                SCOPED_TRACE(testing::Message() << X << "," << Y);
                EXPECT_EQ(At(Img, X, Y), (X + Y) % 2 == 0 ? TextC : FaceC);
            }
    }

    QWidget Host;
    TBtn* A = nullptr;
    TBtn* Other = nullptr;
    QLineEdit* Edit = nullptr;
};

TEST_F(BtnFocus, DottedRectangleFourPixelsInside)
{
    A->setFocus();
    ASSERT_TRUE(A->hasFocus());
    const QImage Focused = Render(*A);
    // Four pixels are left free on each side: 75 - 8 = 67 wide and 25 - 8 = 17 high, so the dots
    // run from x 4 to 70 and from y 4 to 20.
    ExpectDots(Focused, QRect(4, 4, 67, 17));
    // The row above the rectangle and the area within it hold no dots, so the line is one pixel
    // thick. The button has no caption that could add black of its own.
    EXPECT_EQ(PixelsOf(Focused, TextC, QRect(3, 3, 69, 1)).size(), 0u);
    EXPECT_EQ(PixelsOf(Focused, TextC, QRect(5, 5, 65, 15)).size(), 0u);

    A->setDown(true);
    ExpectDots(Render(*A), QRect(5, 5, 67, 17));
    A->setDown(false);

    Other->setFocus();
    // Once the focus moves to the other button the dots must be gone; the outline lies outside the
    // searched region.
    EXPECT_TRUE(PixelsOf(Render(*A), TextC, Inside).empty());
}

TEST_F(BtnFocus, DefaultButtonIsActiveOnlyWhileNoButtonHasTheFocus)
{
    A->SetDefault(true);
    Edit->setFocus();
    EXPECT_TRUE(A->IsActive());
    // A focused button takes over the active state even though another one is the default; a
    // focused edit leaves it with the default button.
    Other->setFocus();
    EXPECT_FALSE(A->IsActive());
    EXPECT_TRUE(Other->IsActive());
    // In the inset look the Default role shows no marking.
    const QImage AsDefault = Render(*A);
    A->SetDefault(false);
    // Other has the focus in both renderings, so the Default setting is the only thing that
    // differs between them.
    EXPECT_EQ(Render(*A), AsDefault);
}

TEST_F(BtnFocus, StandardLookOutlinesTheActiveButton)
{
    A->SetStyle(bsStandard);
    A->SetDefault(true);
    Edit->setFocus();
    const QImage Active = Render(*A);
    // The four corners and the middles of the top and left edges stand for the frame round the
    // active button.
    for (const QPoint P : {QPoint(0, 0), QPoint(74, 0), QPoint(0, 24), QPoint(74, 24), QPoint(37, 0), QPoint(0, 12)})
        EXPECT_EQ(At(Active, P.x(), P.y()), FrameC) << P.x() << "," << P.y();
    Other->setFocus();
    // With the focus on another button this one is no longer active, though still the default, and
    // gives up the frame.
    EXPECT_NE(At(Render(*A), 0, 0), FrameC);
}

TEST_F(BtnFocus, AFocusedButtonCanBeDestroyed)
{
    // Losing the focus in QWidget's destructor must not reach the half-destroyed button.
    A->setFocus();
    ASSERT_TRUE(A->hasFocus());
    // The fixture's pointer is cleared before the button is deleted, so nothing can use it
    // afterwards. A child widget leaves its parent when destroyed, so Host does not delete it a
    // second time.
    std::unique_ptr<TBtn>(std::exchange(A, nullptr)).reset();
    Other->setFocus();
    // Whatever keeps track of the active button must still work after the focused one has gone.
    EXPECT_TRUE(Other->IsActive());
}

TEST(BtnGlyph, PlacedByTheLayoutWithItsGroundLeftOut)
{
    TBtn B;
    UseTestLook(B);
    const QColor Blue(0, 0, 255), Red(255, 0, 0);
    B.SetGlyph(SolidGlyph(16, 16, Blue));
    // Content area 79 x 25 from x = -4: margin (79 - 16 + 1) / 2 = 32, top 5.
    QImage Img = Render(B);
    auto Glyph = PixelsOf(Img, Blue, B.rect());
    // The left edge is -4 + 32 = 28.
    EXPECT_EQ(BoundsOf(Glyph), QRect(28, 5, 16, 16));
    EXPECT_EQ(Glyph.size(), 255u);
    // This is the glyph's olive lower-left pixel, at row 5 + 15 = 20; the face shows through it.
    EXPECT_EQ(At(Img, 28, 20), FaceC);

    // Held down with its own colour: moved one pixel, ground shows that colour.
    B.SetDownColor(Red);
    B.SetDown(true);
    Img = Render(B);
    EXPECT_EQ(BoundsOf(PixelsOf(Img, Blue, B.rect())), QRect(29, 6, 16, 16));
    EXPECT_EQ(At(Img, 29, 21), Red);
}

TEST(BtnGlyph, DisabledImages)
{
    // The second and third colours are what white and grey pixels of a disabled cell are turned
    // into, as the checks below show.
    const TGlyphColors Colors{FaceC, LightC, ShadowC};
    const QColor White(255, 255, 255), Gray(128, 128, 128), Red(255, 0, 0);

    // Two cells: the second is the disabled one, in white and grey on olive.
    QImage Two(8, 4, QImage::Format_RGB32);
    Two.fill(Olive);
    // The strip is 8 wide with cells of 4, so x 5, 6 and 7 here are x 1, 2 and 3 of the second
    // cell, where the results are read.
    Two.setPixelColor(5, 1, White);
    Two.setPixelColor(6, 2, Gray);
    Two.setPixelColor(7, 0, Red);
    TButtonGlyph G2;
    G2.SetGlyph(Two);
    ASSERT_EQ(G2.NumGlyphs(), 2);
    const QImage D2 = G2.StateImage(bsDisabled, Colors);
    ASSERT_EQ(D2.size(), QSize(4, 4));
    EXPECT_EQ(D2.pixelColor(1, 1), LightC);
    EXPECT_EQ(D2.pixelColor(2, 2), ShadowC);
    // A colour other than white, grey and the ground passes through unchanged.
    EXPECT_EQ(D2.pixelColor(3, 0), Red);
    EXPECT_EQ(qAlpha(D2.pixel(0, 0)), 0);
    // Pressed has no image of its own below three cells: it shares the up image.
    G2.StateImage(bsDown, Colors);
    // Asking for the pressed image has filled the entry for bsUp and left the one for bsDown at
    // -1.
    EXPECT_NE(G2.ImageIndex(bsUp), -1);
    EXPECT_EQ(G2.ImageIndex(bsDown), -1);

    // One cell: its black pixels are embossed on the face, the rest left out.
    QImage One(4, 4, QImage::Format_RGB32);
    One.fill(Olive);
    One.setPixelColor(1, 1, Qt::black);
    One.setPixelColor(2, 1, Red);
    TButtonGlyph G1;
    G1.SetGlyph(One);
    const QImage D1 = G1.StateImage(bsDisabled, Colors);
    // The black pixel at (1,1) becomes shadow in its place and light one pixel right and down, at
    // (2,2). The red one at (2,1) is not black and so turns transparent.
    EXPECT_EQ(D1.pixelColor(1, 1), ShadowC);
    EXPECT_EQ(D1.pixelColor(2, 2), LightC);
    EXPECT_EQ(qAlpha(D1.pixel(2, 1)), 0);
    EXPECT_EQ(qAlpha(D1.pixel(0, 0)), 0);
}

TEST(BtnGlyph, DisabledButtonDrawsTheDisabledImage)
{
    TBtn B;
    UseTestLook(B);
    B.SetKind(bkOK);
    const QColor Green(0, 128, 0);
    // Shows that the stock picture does contain this green; otherwise finding none after disabling
    // would prove nothing.
    EXPECT_FALSE(PixelsOf(Render(B), Green, B.rect()).empty());
    B.setEnabled(false);
    const QImage Img = Render(B);
    EXPECT_TRUE(PixelsOf(Img, Green, B.rect()).empty());
    EXPECT_TRUE(PixelsOf(Img, Olive, B.rect()).empty());
}

TEST(BtnGlyph, CacheSharesListsPerSizeAndReusesFreeSlots)
{
    // The cache exists only while glyph objects use it, so this also checks that the earlier tests
    // have released theirs.
    ASSERT_EQ(TGlyphCache::Current(), nullptr);
    const TGlyphColors Colors{FaceC, LightC, ShadowC};
    // Held by pointer so that the test decides when each one is destroyed; the counts below depend
    // on that order.
    auto A = std::make_unique<TButtonGlyph>();
    auto B = std::make_unique<TButtonGlyph>();
    auto Big = std::make_unique<TButtonGlyph>();
    A->SetGlyph(SolidGlyph(16, 16, Qt::blue));
    B->SetGlyph(SolidGlyph(16, 16, Qt::red));
    Big->SetGlyph(SolidGlyph(18, 18, Qt::red));
    A->StateImage(bsUp, Colors);
    B->StateImage(bsUp, Colors);
    Big->StateImage(bsUp, Colors);
    ASSERT_NE(A->List(), nullptr);
    EXPECT_EQ(A->List(), B->List());
    EXPECT_NE(Big->List(), A->List());
    // One list for the two 16 x 16 glyphs and one for the 18 x 18 glyph. Slots are given out in
    // the order of the StateImage calls, so A has 0 and B has 1.
    EXPECT_EQ(TGlyphCache::Current()->ListCount(), 2);
    EXPECT_EQ(A->ImageIndex(bsUp), 0);
    EXPECT_EQ(B->ImageIndex(bsUp), 1);

    const TGlyphList* Shared = B->List();
    // Frees slot 0. The list itself stays, because B still uses slot 1, so the raw pointer Shared
    // remains valid.
    A.reset();
    EXPECT_EQ(Shared->Count(), 1);
    auto C = std::make_unique<TButtonGlyph>();
    C->SetGlyph(SolidGlyph(16, 16, Qt::green));
    const QImage Img = C->StateImage(bsUp, Colors);
    EXPECT_EQ(C->List(), Shared);
    // C takes the slot A gave back, so the capacity stays at 2 and does not grow to 3. The green
    // pixel checked below shows that the slot holds C's picture and no longer A's blue one.
    EXPECT_EQ(C->ImageIndex(bsUp), 0);
    EXPECT_EQ(Shared->Capacity(), 2);
    EXPECT_EQ(Img.pixelColor(5, 5), QColor(Qt::green));

    // A new bitmap gives the slot back; a list without used slots goes, and
    // the cache goes with the first glyph object destroyed after its last list.
    Big->SetGlyph(SolidGlyph(20, 20, Qt::red));
    // Big held the only slot of the 18 x 18 list, so that list goes. The new 20 x 20 bitmap has
    // not been rendered, so it has no list yet.
    EXPECT_EQ(TGlyphCache::Current()->ListCount(), 1);
    B.reset();
    EXPECT_EQ(TGlyphCache::Current()->ListCount(), 1);
    C.reset();
    // C was the last user of the 16 x 16 list. Big is still alive but holds no slot, so it does
    // not keep the cache.
    EXPECT_EQ(TGlyphCache::Current(), nullptr);
    // Destroyed while there is no cache, which the glyph object has to cope with.
    Big.reset();
}

TEST(BtnProps, RangesAndGlyphShapes)
{
    TBtn B;
    B.SetMargin(3);
    // -1 is the lowest margin taken; anything lower leaves the old value in place, here 3.
    B.SetMargin(-2);
    EXPECT_EQ(B.Margin(), 3);
    B.SetMargin(-1);
    EXPECT_EQ(B.Margin(), -1);
    B.SetNumGlyphs(9);
    EXPECT_EQ(B.NumGlyphs(), 4);
    B.SetNumGlyphs(0);
    EXPECT_EQ(B.NumGlyphs(), 4);

    struct TShape {
        int W, H, Want;
    };
    // A strip of square images gives its count; anything else keeps the count (3).
    for (const TShape& S : {TShape{36, 18, 2}, TShape{16, 16, 1}, TShape{80, 16, 1}, TShape{36, 19, 3},
                            TShape{64, 16, 4}, TShape{0, 16, 3}}) {
        SCOPED_TRACE(testing::Message() << S.W << "x" << S.H);
        // Set anew for each shape; 3 is not the result of any strip in the table, so a count that
        // was kept can be told from one that was worked out.
        B.SetNumGlyphs(3);
        B.SetGlyph(S.W ? SolidGlyph(S.W, S.H, Qt::red) : QImage(0, 16, QImage::Format_RGB32));
        EXPECT_EQ(B.NumGlyphs(), S.Want);
    }
    EXPECT_EQ(TBtn().sizeHint(), QSize(75, 25));
    EXPECT_EQ(TBtn().focusPolicy(), Qt::StrongFocus);
}

// What one stock kind is expected to set on a fresh button.
struct TKindCase {
    TBtnKind Kind;
    const char* Caption;
    bool Default, Cancel;
    int ModalResult;
    int GlyphHeight;
};

// Help and Close have modal result 0 because their clicks do something other than end the dialog
// with a number. The picture for bkAll is 36 x 19, which is not a whole number of squares, so the
// shape rule alone does not give its count of 2.
const TKindCase KindCases[] = {
    {bkOK, "OK", true, false, 1, 18},          {bkCancel, "Cancel", false, true, 2, 18},
    {bkHelp, "&Help", false, false, 0, 18},    {bkYes, "&Yes", true, false, 6, 18},
    {bkNo, "&No", false, true, 7, 18},         {bkClose, "&Close", false, false, 0, 18},
    {bkAbort, "Abort", false, false, 3, 18},   {bkRetry, "&Retry", false, false, 4, 18},
    {bkIgnore, "&Ignore", false, false, 5, 18}, {bkAll, "&All", false, false, 8, 19},
};

TEST(BtnKind, StockKindsSetEverything)
{
    for (const TKindCase& C : KindCases) {
        SCOPED_TRACE(C.Caption);
        TBtn B;
        // A caption set beforehand must be replaced by the kind's own.
        B.setText(QStringLiteral("Before"));
        B.SetKind(C.Kind);
        EXPECT_EQ(B.Kind(), C.Kind);
        EXPECT_EQ(B.text(), QString::fromLatin1(C.Caption));
        EXPECT_EQ(B.Default(), C.Default);
        EXPECT_EQ(B.Cancel(), C.Cancel);
        EXPECT_EQ(B.ModalResult(), C.ModalResult);
        EXPECT_EQ(B.NumGlyphs(), 2);
        EXPECT_EQ(B.Glyph().size(), QSize(36, C.GlyphHeight));
        // Olive ground, left out when drawn.
        EXPECT_EQ(B.Glyph().pixelColor(0, C.GlyphHeight - 1), Olive);
    }
}

TEST(BtnKind, FallsBackToCustomForGood)
{
    TBtn B;
    B.SetKind(bkYes);
    // bkYes stands for result 6, so another value makes the button custom. Putting 6 back below
    // does not restore the kind; only SetKind does.
    B.SetModalResult(1);
    EXPECT_EQ(B.Kind(), bkCustom);
    B.SetModalResult(6);
    EXPECT_EQ(B.Kind(), bkCustom);
    // Setting the kind again applies it anew.
    B.SetKind(bkYes);
    EXPECT_EQ(B.Kind(), bkYes);
    EXPECT_EQ(B.ModalResult(), 6);

    B.SetGlyph(SolidGlyph(16, 16, Qt::red));
    EXPECT_EQ(B.Kind(), bkCustom);
    // Each step starts from a stock kind again and changes one setting away from it: bkNo is not a
    // default button, and bkCancel is a cancel button.
    B.SetKind(bkNo);
    B.SetDefault(true);
    EXPECT_EQ(B.Kind(), bkCustom);
    B.SetKind(bkCancel);
    B.SetCancel(false);
    EXPECT_EQ(B.Kind(), bkCustom);
}

// A shown dialog with an edit and three buttons, for clicks and keys.
class BtnDialog : public ::testing::Test {
protected:
    // Each button has a different modal result (1, 7 and 3), so the dialog's result alone tells
    // which one was pressed. 0 is left for QDialog's own rejection.
    void SetUp() override
    {
        Dlg.resize(400, 100);
        Edit = new QLineEdit(&Dlg);
        Def = new TBtn(&Dlg);
        Def->move(0, 40);
        Def->SetDefault(true);
        Def->SetModalResult(1);
        Can = new TBtn(&Dlg);
        Can->move(100, 40);
        Can->SetCancel(true);
        Can->SetModalResult(7); // not 2, so Esc is seen to press it
        Other = new TBtn(&Dlg);
        Other->move(200, 40);
        Other->SetModalResult(3);
        Dlg.show();
        Dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg));
    }

    // The dialog's result, or -1 while it is still open.
    int Outcome() const { return Dlg.isVisible() ? -1 : Dlg.result(); }

    QDialog Dlg;
    QLineEdit* Edit = nullptr;
    TBtn* Def = nullptr;
    TBtn* Can = nullptr;
    TBtn* Other = nullptr;
};

TEST_F(BtnDialog, ModalResultIsSetBeforeTheClickEvent)
{
    int SeenInHandler = -1;
    // The handler reads the result while the click is being delivered. It would see 0 if the
    // result were set only afterwards, and the starting -1 would remain if it were not called.
    QObject::connect(Other, &QPushButton::clicked, &Dlg, [&] { SeenInHandler = Dlg.result(); });
    QTest::mouseClick(Other, Qt::LeftButton);
    EXPECT_EQ(Outcome(), 3);
    EXPECT_EQ(SeenInHandler, 3);
}

TEST_F(BtnDialog, ZeroModalResultOnlyClicks)
{
    QSignalSpy Clicked(Other, &QPushButton::clicked);
    Other->SetModalResult(0);
    QTest::mouseClick(Other, Qt::LeftButton);
    EXPECT_EQ(Clicked.count(), 1);
    // A result of 0 leaves the dialog open, while the click is still reported.
    EXPECT_EQ(Outcome(), -1);
}

// One key press: the control that has the focus, the key with its modifiers, and the value
// Outcome() should then give, where -1 means the dialog stayed open.
struct TKeyCase {
    const char* Name;
    int Focus; // 0 edit, 1 Default, 2 Cancel, 3 other
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    int Want;
};

TEST_F(BtnDialog, EnterAndEsc)
{
    const TKeyCase Cases[] = {
        {"Enter on an edit presses Default", 0, Qt::Key_Return, Qt::NoModifier, 1},
        {"keypad Enter on an edit", 0, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Enter presses the focused button", 3, Qt::Key_Return, Qt::NoModifier, 3},
        {"Enter on the Cancel button", 2, Qt::Key_Return, Qt::NoModifier, 7},
        {"Esc on an edit presses Cancel", 0, Qt::Key_Escape, Qt::NoModifier, 7},
        {"Esc on another button", 3, Qt::Key_Escape, Qt::NoModifier, 7},
        {"Shift+Enter counts not", 0, Qt::Key_Return, Qt::ShiftModifier, -1},
        {"Ctrl+Enter on a button counts not", 3, Qt::Key_Return, Qt::ControlModifier, -1},
        {"Ctrl+Esc counts not", 3, Qt::Key_Escape, Qt::ControlModifier, -1},
    };
    QWidget* Targets[] = {Edit, Def, Can, Other};
    for (const TKeyCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The case before may have closed the dialog with a result, so each one clears it, shows
        // the dialog again and waits until it is active and can take the focus.
        Dlg.setResult(0);
        Dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg));
        Targets[C.Focus]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), Targets[C.Focus]);
        QTest::keyClick(QApplication::focusWidget(), C.Key, C.Mods);
        EXPECT_EQ(Outcome(), C.Want);
    }
}

TEST_F(BtnDialog, EscPassesWhenTheCancelButtonIsDisabled)
{
    Can->setEnabled(false);
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_Escape);
    // The value 7 would mean that the disabled button had been pressed all the same.
    EXPECT_EQ(Outcome(), 0); // QDialog's own rejection
}

TEST_F(BtnDialog, AccessKeyClicks)
{
    QSignalSpy Clicked(Other, &QPushButton::clicked);
    Other->setText(QStringLiteral("&Retry"));
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_R, Qt::AltModifier);
    // Qt animates a button pressed through its access key, so the click can arrive after keyClick
    // has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Clicked.count() == 1; }, 2000));
    EXPECT_EQ(Outcome(), 3);
}

TEST_F(BtnDialog, CloseKindClosesWithoutClickEvent)
{
    QSignalSpy Clicked(Other, &QPushButton::clicked);
    Other->SetKind(bkClose);
    QTest::mouseClick(Other, Qt::LeftButton);
    // Lets queued events run first, so that a close or a click arriving late is seen by the checks
    // below.
    QApplication::processEvents();
    EXPECT_FALSE(Dlg.isVisible());
    EXPECT_EQ(Clicked.count(), 0);
    // Signals left blocked would silence later clicks of this button.
    EXPECT_FALSE(Other->signalsBlocked());
}

TEST_F(BtnDialog, HelpKindAsksForHelpOrClicks)
{
    QSignalSpy Clicked(Other, &QPushButton::clicked);
    QSignalSpy Help(Other, &TBtn::helpRequested);
    // Also sets the modal result to 0 in place of the fixture's 3, so the dialog stays open
    // through the three clicks.
    Other->SetKind(bkHelp);
    // No help context anywhere: an ordinary click.
    QTest::mouseClick(Other, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Clicked.count(), 1);
    EXPECT_EQ(Help.count(), 0);

    // The button has no context of its own, so the one on its dialog is used. Help then replaces
    // the click: Clicked stays at 1.
    Dlg.setProperty(TBtn::HelpContextProperty, 101);
    QTest::mouseClick(Other, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Clicked.count(), 1);
    ASSERT_EQ(Help.count(), 1);
    EXPECT_EQ(Help.at(0).at(0).toInt(), 101);

    // The button's own context comes first.
    Other->SetHelpContext(100);
    QTest::mouseClick(Other, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(Help.count(), 2);
    EXPECT_EQ(Help.at(1).at(0).toInt(), 100);
    EXPECT_TRUE(Dlg.isVisible());
}

} // namespace
