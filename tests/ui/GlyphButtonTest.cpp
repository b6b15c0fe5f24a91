// The push button: its inset look pixel by pixel, caption and focus drawing,
// glyphs and their cache, stock kinds, and the clicks and keys that end a dialog.
#include "ui/controls/ButtonGlyph.h"
#include "ui/controls/GlyphButton.h"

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

const QColor faceC(200, 200, 200);
const QColor shadowC(100, 100, 100);
const QColor lightC(250, 250, 250);
const QColor textC(0, 0, 0);
// textC and frameC are both black, and so is the outline of the inset look. A test that looks for
// caption pixels by textC therefore has to search a region that leaves the outline out.
const QColor frameC(0, 0, 0);
const QColor olive(128, 128, 0);

// Distinct system colours and a font without smoothing, so every pixel is exact.
void useTestLook(QWidget& w)
{
    QPalette p = w.palette();
    // All three groups get the same colours, so a disabled button or one in an inactive window can
    // be compared with the same constants.
    for (const auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Button, faceC);
        p.setColor(g, QPalette::Window, faceC);
        p.setColor(g, QPalette::Dark, shadowC);
        p.setColor(g, QPalette::Light, lightC);
        p.setColor(g, QPalette::ButtonText, textC);
        p.setColor(g, QPalette::Shadow, frameC);
    }
    w.setPalette(p);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    // A smoothed edge would be a blend of textC and faceC, and pixelsOf(), which compares exactly,
    // would miss it.
    f.setStyleStrategy(QFont::NoAntialias);
    w.setFont(f);
}

QImage render(QWidget& w)
{
    // grab() paints the widget even if it was never shown, so the look tests need no window. One
    // fixed format lets whole images be compared with ==.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y);
}

// Pixels of one colour inside a region.
std::set<std::pair<int, int>> pixelsOf(const QImage& img, const QColor& c, const QRect& region)
{
    std::set<std::pair<int, int>> s;
    // bottom() and right() of a QRect are the last row and column inside it, hence <= in both
    // loops.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (img.pixelColor(x, y) == c)
                s.insert({x, y});
    return s;
}

// Smallest rectangle around the pixels: (4, 7) and (6, 8) give QRect(4, 7, 3, 2). An empty set
// gives a null rectangle, and two of those compare equal, so a test comparing two bounds first
// asserts that there is something to compare.
QRect boundsOf(const std::set<std::pair<int, int>>& s)
{
    QRect r;
    for (const auto& [x, y] : s)
        r |= QRect(x, y, 1, 1);
    return r;
}

// Inside the inner ring of a 75 x 25 button: face and caption only.
const QRect inside(3, 3, 69, 19);

// A glyph of one colour with an olive lower-left pixel, which is left out.
QImage solidGlyph(int w, int h, const QColor& c)
{
    QImage g(w, h, QImage::Format_RGB32);
    g.fill(c);
    g.setPixelColor(0, h - 1, olive);
    return g;
}

// One sampled pixel with the colours expected while the button is up and while it is pressed; the
// name only labels a failure.
struct tPixelCase {
    const char* where;
    int x, y;
    QColor up, pressed;
};

// A 75 x 25 button; Pressed faces are checked with a downColor of their own.
const QColor downC(220, 180, 180);
// Rings from the outside in: 0 is the sunken edge, 1 the black outline, 2 the raised edge, and the
// face starts at 3. The far side of ring n is column 74 - n and row 24 - n. The corners where
// light and shadow meet, such as (74, 0) and (2, 22), belong to the shadow. When pressed, the
// inner ring keeps shadow on its top and left only, and its right and bottom take the face's
// colour.
const tPixelCase insetPixels[] = {
    {"outer top-left", 0, 0, shadowC, shadowC},
    {"outer top", 37, 0, shadowC, shadowC},
    {"outer top-right", 74, 0, shadowC, shadowC},
    {"outer left", 0, 12, shadowC, shadowC},
    {"outer bottom-left", 0, 24, shadowC, shadowC},
    {"outer bottom start", 1, 24, lightC, lightC},
    {"outer bottom", 37, 24, lightC, lightC},
    {"outer bottom-right", 74, 24, lightC, lightC},
    {"outer right start", 74, 1, lightC, lightC},
    {"outer right", 74, 12, lightC, lightC},
    {"outline top-left", 1, 1, Qt::black, Qt::black},
    {"outline top", 37, 1, Qt::black, Qt::black},
    {"outline top-right", 73, 1, Qt::black, Qt::black},
    {"outline left", 1, 12, Qt::black, Qt::black},
    {"outline right", 73, 12, Qt::black, Qt::black},
    {"outline bottom-left", 1, 23, Qt::black, Qt::black},
    {"outline bottom", 37, 23, Qt::black, Qt::black},
    {"outline bottom-right", 73, 23, Qt::black, Qt::black},
    {"inner top-left", 2, 2, lightC, shadowC},
    {"inner top", 37, 2, lightC, shadowC},
    {"inner top end", 71, 2, lightC, shadowC},
    {"inner top-right", 72, 2, shadowC, shadowC},
    {"inner left", 2, 12, lightC, shadowC},
    {"inner left end", 2, 21, lightC, shadowC},
    {"inner bottom-left", 2, 22, shadowC, shadowC},
    {"inner bottom", 37, 22, shadowC, downC},
    {"inner right", 72, 12, shadowC, downC},
    {"inner bottom-right", 72, 22, shadowC, downC},
    {"face top-left", 3, 3, faceC, downC},
    {"face bottom-right", 71, 21, faceC, downC},
};

TEST(GlyphButtonLook, InsetUpAndPressedPixels)
{
    GlyphButton b;
    useTestLook(b);
    b.setDownColor(downC);
    // The table's coordinates hold for this size only, so another size ends the test here instead
    // of failing pixel by pixel.
    ASSERT_EQ(b.size(), QSize(75, 25));
    const QImage up = render(b);
    b.setDown(true); // pressed by the mouse or Space
    const QImage pressed = render(b);
    // Released first, so that the third image owes its pressed look to setHeldDown() alone.
    b.setDown(false);
    b.setHeldDown(true); // held down by the program
    const QImage held = render(b);
    for (const tPixelCase& c : insetPixels) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(at(up, c.x, c.y), c.up);
        EXPECT_EQ(at(pressed, c.x, c.y), c.pressed);
    }
    // Compares the whole images, not just the sampled pixels: both ways of being down must look
    // identical.
    EXPECT_EQ(held, pressed);
}

TEST(GlyphButtonLook, HeldDownKeepsFaceColourByDefault)
{
    GlyphButton b;
    useTestLook(b);
    b.setHeldDown(true);
    const QImage img = render(b);
    EXPECT_EQ(at(img, 2, 2), shadowC);
    EXPECT_EQ(at(img, 40, 12), faceC);
    // No down colour was set here, so the getter answers with the palette's button colour.
    EXPECT_EQ(b.downColor(), faceC);
}

TEST(GlyphButtonLook, CaptionLeftOfCentreAndShiftedWhenPressed)
{
    GlyphButton b;
    useTestLook(b);
    b.setText(QStringLiteral("H"));
    const QRect up = boundsOf(pixelsOf(render(b), textC, inside));
    b.setDown(true);
    const QRect pressed = boundsOf(pixelsOf(render(b), textC, inside));
    // Without any ink both bounds would be null and the comparison of positions would say nothing.
    ASSERT_FALSE(up.isEmpty());
    // The pressed caption keeps its shape and moves one pixel right and one down.
    EXPECT_EQ(pressed, up.translated(1, 1));
    // Centred in an area reaching 4 pixels past the left edge: about 2 pixels
    // left of the button's centre (37.5).
    const double centre = (up.left() + up.right() + 1) / 2.0;
    // The area runs from -4 to 75, so its middle is 35.5. The bounds 34 and 37 leave 1.5 pixels
    // either way for the blank columns a font puts beside the letter. The 1 added to the sum above
    // is there because right() is the last column inside.
    EXPECT_GT(centre, 37.5 - 3.5);
    EXPECT_LT(centre, 37.5 - 0.5);
}

TEST(GlyphButtonLook, CaptionWithLineBreakTakesTwoLines)
{
    GlyphButton b;
    useTestLook(b);
    // Tall enough for two lines; the searched region grows with it to 34 rows, again leaving three
    // pixels free on each side.
    b.resize(75, 40);
    b.setText(QStringLiteral("H"));
    const int oneLine = boundsOf(pixelsOf(render(b), textC, QRect(3, 3, 69, 34))).height();
    b.setText(QStringLiteral("H\nH"));
    const int twoLines = boundsOf(pixelsOf(render(b), textC, QRect(3, 3, 69, 34))).height();
    // The lines stand one line spacing apart, which is more than the height of an H, so the two
    // letters and the gap between them exceed twice one letter.
    EXPECT_GT(twoLines, 2 * oneLine);
}

TEST(GlyphButtonLook, AccessKeyIsNotDrawnAndUnderlinesItsLetter)
{
    GlyphButton plain, marked;
    useTestLook(plain);
    useTestLook(marked);
    plain.setText(QStringLiteral("Yes"));
    marked.setText(QStringLiteral("&Yes"));
    const QRect p = boundsOf(pixelsOf(render(plain), textC, inside));
    const QRect m = boundsOf(pixelsOf(render(marked), textC, inside));
    // Equal widths show that the ampersand takes no room. None of these letters goes below the
    // base line, so ink further down can only be the underline.
    EXPECT_EQ(m.width(), p.width());
    EXPECT_GT(m.bottom(), p.bottom()); // the underline
}

TEST(GlyphButtonLook, DisabledCaptionIsEmbossed)
{
    GlyphButton b;
    useTestLook(b);
    b.setText(QStringLiteral("Wg"));
    // Taken while the button is still enabled, as the pattern both copies of the disabled caption
    // are checked against.
    const auto ink = pixelsOf(render(b), textC, inside);
    ASSERT_FALSE(ink.empty());
    b.setEnabled(false);
    const QImage img = render(b);
    // The shadow copy lies where the enabled caption lies; the light copy one
    // pixel right and down shows where the shadow copy does not cover it.
    EXPECT_EQ(pixelsOf(img, shadowC, inside), ink);
    // Builds the light pixels that stay visible. With ink at (10, 8) and (11, 9), the light copy
    // of the first falls on the second and is hidden, while that of the second shows at (12, 10).
    std::set<std::pair<int, int>> light;
    for (const auto& [x, y] : ink)
        if (!ink.count({x + 1, y + 1}))
            light.insert({x + 1, y + 1});
    EXPECT_EQ(pixelsOf(img, lightC, inside), light);
    EXPECT_TRUE(pixelsOf(img, textC, inside).empty());
}

// A window with two buttons and an edit, shown and active, for focus drawing.
class GlyphButtonFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set on the host alone: the children take palette and font from their parent.
        useTestLook(host);
        host.resize(300, 100);
        // Children made before host.show() are shown along with it; made later, each would need a
        // show() of its own. This one stays at (0, 0).
        a = new GlyphButton(&host);
        other = new GlyphButton(&host);
        other->move(100, 0);
        edit = new QLineEdit(&host);
        edit->move(0, 50);
        host.show();
        host.activateWindow();
        // A widget gets the keyboard focus only in an active window, so each setFocus() in these
        // tests depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // The perimeter of a rectangle: dots where x + y is even, face elsewhere.
    static void expectDots(const QImage& img, const QRect& r)
    {
        // Walks the top and bottom rows, then the left and right columns, so the corners are
        // checked twice. In QRect(4, 4, 67, 17) the corner (4, 4) has the even sum 8 and is a dot,
        // and (5, 4) with 9 is face.
        for (int x = r.left(); x <= r.right(); ++x)
            for (const int y : {r.top(), r.bottom()}) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                EXPECT_EQ(at(img, x, y), (x + y) % 2 == 0 ? textC : faceC);
            }
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (const int x : {r.left(), r.right()}) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                EXPECT_EQ(at(img, x, y), (x + y) % 2 == 0 ? textC : faceC);
            }
    }

    QWidget host;
    // The host owns the three widgets and deletes them when the fixture goes. A test that deletes
    // one itself must clear its pointer.
    GlyphButton* a = nullptr;
    GlyphButton* other = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(GlyphButtonFocus, DottedRectangleFourPixelsInside)
{
    a->setFocus();
    ASSERT_TRUE(a->hasFocus());
    const QImage focused = render(*a);
    // Four pixels off each side: 75 - 8 = 67 and 25 - 8 = 17.
    expectDots(focused, QRect(4, 4, 67, 17));
    // The row just above the rectangle and the area within it hold no black: the button has no
    // caption, so the dots are the only ink inside the outline.
    EXPECT_EQ(pixelsOf(focused, textC, QRect(3, 3, 69, 1)).size(), 0u);
    EXPECT_EQ(pixelsOf(focused, textC, QRect(5, 5, 65, 15)).size(), 0u);

    a->setDown(true);
    // The rectangle moves with the pressed face. Both coordinates grow by one, so x + y stays even
    // and (5, 5) is again a dot. The ground is still faceC because no down colour was set.
    expectDots(render(*a), QRect(5, 5, 67, 17));
    a->setDown(false);

    other->setFocus();
    EXPECT_TRUE(pixelsOf(render(*a), textC, inside).empty());
}

TEST_F(GlyphButtonFocus, DefaultButtonIsActiveOnlyWhileNoButtonHasTheFocus)
{
    a->setDefaultButton(true);
    // An edit is no button, so the Default button stays the active one; once another button has
    // the focus, that one takes over.
    edit->setFocus();
    EXPECT_TRUE(a->isActive());
    other->setFocus();
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(other->isActive());
    // In the inset look the Default role shows no marking.
    const QImage asDefault = render(*a);
    // The other button keeps the focus across both images, so the Default property is all that
    // differs between them.
    a->setDefaultButton(false);
    EXPECT_EQ(render(*a), asDefault);
}

TEST_F(GlyphButtonFocus, StandardLookOutlinesTheActiveButton)
{
    a->setLook(ButtonLook::Standard);
    a->setDefaultButton(true);
    // The focus is on the edit, which makes the Default button the active one and gives it the
    // outline.
    edit->setFocus();
    const QImage active = render(*a);
    for (const QPoint p : {QPoint(0, 0), QPoint(74, 0), QPoint(0, 24), QPoint(74, 24), QPoint(37, 0), QPoint(0, 12)})
        EXPECT_EQ(at(active, p.x(), p.y()), frameC) << p.x() << "," << p.y();
    other->setFocus();
    // The outline goes with the active state, although this button is still the Default one.
    EXPECT_NE(at(render(*a), 0, 0), frameC);
}

TEST_F(GlyphButtonFocus, AFocusedButtonCanBeDestroyed)
{
    // Losing the focus in QWidget's destructor must not reach the half-destroyed button.
    a->setFocus();
    ASSERT_TRUE(a->hasFocus());
    // exchange() clears the fixture's pointer and hands the button to a temporary owner, which
    // deletes it at once. A deleted child leaves its parent's list, so the host does not delete it
    // again.
    std::unique_ptr<GlyphButton>(std::exchange(a, nullptr)).reset();
    // The remaining button must still become active after the focused one has gone.
    other->setFocus();
    EXPECT_TRUE(other->isActive());
}

TEST(GlyphButtonGlyph, PlacedByTheLayoutWithItsGroundLeftOut)
{
    GlyphButton b;
    useTestLook(b);
    const QColor blue(0, 0, 255), red(255, 0, 0);
    b.setGlyph(solidGlyph(16, 16, blue));
    // Content area 79 x 25 from x = -4: margin (79 - 16 + 1) / 2 = 32, top 5.
    QImage img = render(b);
    auto glyph = pixelsOf(img, blue, b.rect());
    // The margin of 32 counts from x = -4, which puts the glyph at 28.
    EXPECT_EQ(boundsOf(glyph), QRect(28, 5, 16, 16));
    // 16 * 16 pixels less the olive one. That one sits at (0, 15) in the glyph, thus at (28, 20)
    // on the button, where the face shows.
    EXPECT_EQ(glyph.size(), 255u);
    EXPECT_EQ(at(img, 28, 20), faceC);

    // Held down with its own colour: moved one pixel, ground shows that colour.
    b.setDownColor(red);
    b.setHeldDown(true);
    img = render(b);
    EXPECT_EQ(boundsOf(pixelsOf(img, blue, b.rect())), QRect(29, 6, 16, 16));
    // The left-out pixel moved along from (28, 20) to (29, 21).
    EXPECT_EQ(at(img, 29, 21), red);
}

TEST(GlyphButtonGlyph, DisabledImages)
{
    // The order is face, light, shadow.
    const GlyphColors colors{faceC, lightC, shadowC};
    const QColor white(255, 255, 255), gray(128, 128, 128), red(255, 0, 0);

    // Two cells: the second is the disabled one, in white and grey on olive.
    QImage two(8, 4, QImage::Format_RGB32);
    // The cells are 4 pixels wide, so x = 4 to 7 is the disabled one: (5, 1) here becomes (1, 1)
    // in its image, (6, 2) becomes (2, 2) and (7, 0) becomes (3, 0).
    two.fill(olive);
    two.setPixelColor(5, 1, white);
    two.setPixelColor(6, 2, gray);
    two.setPixelColor(7, 0, red);
    ButtonGlyph G2;
    G2.setGlyph(two);
    ASSERT_EQ(G2.numGlyphs(), 2);
    const QImage D2 = G2.stateImage(ButtonState::Disabled, colors);
    ASSERT_EQ(D2.size(), QSize(4, 4));
    // White turns into the light colour and grey into the shadow colour; another colour such as
    // red passes unchanged, and the ground becomes transparent.
    EXPECT_EQ(D2.pixelColor(1, 1), lightC);
    EXPECT_EQ(D2.pixelColor(2, 2), shadowC);
    EXPECT_EQ(D2.pixelColor(3, 0), red);
    EXPECT_EQ(qAlpha(D2.pixel(0, 0)), 0);
    // Pressed has no image of its own below three cells: it shares the up image.
    G2.stateImage(ButtonState::Down, colors);
    // Up itself was never asked for: the request for Down made the up image, and Down keeps the
    // index -1.
    EXPECT_NE(G2.imageIndex(ButtonState::Up), -1);
    EXPECT_EQ(G2.imageIndex(ButtonState::Down), -1);

    // One cell: its black pixels are embossed on the face, the rest left out.
    QImage one(4, 4, QImage::Format_RGB32);
    one.fill(olive);
    one.setPixelColor(1, 1, Qt::black);
    one.setPixelColor(2, 1, red);
    ButtonGlyph G1;
    G1.setGlyph(one);
    const QImage D1 = G1.stateImage(ButtonState::Disabled, colors);
    // The black pixel at (1, 1) gives shadow in its own place and light one pixel right and down,
    // at (2, 2). Red is not black, so (2, 1) stays transparent like the ground.
    EXPECT_EQ(D1.pixelColor(1, 1), shadowC);
    EXPECT_EQ(D1.pixelColor(2, 2), lightC);
    EXPECT_EQ(qAlpha(D1.pixel(2, 1)), 0);
    EXPECT_EQ(qAlpha(D1.pixel(0, 0)), 0);
}

TEST(GlyphButtonGlyph, DisabledButtonDrawsTheDisabledImage)
{
    GlyphButton b;
    useTestLook(b);
    b.setKind(ButtonKind::Ok);
    const QColor green(0, 128, 0);
    // Green occurs in the enabled glyph of this kind, so its absence below shows that another
    // image is drawn.
    EXPECT_FALSE(pixelsOf(render(b), green, b.rect()).empty());
    b.setEnabled(false);
    const QImage img = render(b);
    EXPECT_TRUE(pixelsOf(img, green, b.rect()).empty());
    EXPECT_TRUE(pixelsOf(img, olive, b.rect()).empty());
}

TEST(GlyphButtonGlyph, CacheSharesListsPerSizeAndReusesFreeSlots)
{
    // The cache is shared by all glyph objects of the process. One left alive by an earlier test
    // would upset the counts below.
    ASSERT_EQ(GlyphCache::current(), nullptr);
    const GlyphColors colors{faceC, lightC, shadowC};
    // Held by pointer because the test depends on the exact moment each glyph object is destroyed.
    auto a = std::make_unique<ButtonGlyph>();
    auto b = std::make_unique<ButtonGlyph>();
    auto big = std::make_unique<ButtonGlyph>();
    a->setGlyph(solidGlyph(16, 16, Qt::blue));
    b->setGlyph(solidGlyph(16, 16, Qt::red));
    big->setGlyph(solidGlyph(18, 18, Qt::red));
    // Asking for an image is what takes a slot in a list; setGlyph() alone adds no list, as the 20
    // x 20 bitmap further down shows.
    a->stateImage(ButtonState::Up, colors);
    b->stateImage(ButtonState::Up, colors);
    big->stateImage(ButtonState::Up, colors);
    ASSERT_NE(a->list(), nullptr);
    EXPECT_EQ(a->list(), b->list());
    EXPECT_NE(big->list(), a->list());
    // One list for the two 16 x 16 glyphs and one for the 18 x 18 glyph. Within a list the slots
    // are handed out in order, 0 and then 1.
    EXPECT_EQ(GlyphCache::current()->listCount(), 2);
    EXPECT_EQ(a->imageIndex(ButtonState::Up), 0);
    EXPECT_EQ(b->imageIndex(ButtonState::Up), 1);

    // A plain pointer that owns nothing; it stays valid because b, and later c, keeps a slot in
    // that list.
    const GlyphList* shared = b->list();
    a.reset();
    EXPECT_EQ(shared->count(), 1);
    auto c = std::make_unique<ButtonGlyph>();
    c->setGlyph(solidGlyph(16, 16, Qt::green));
    const QImage img = c->stateImage(ButtonState::Up, colors);
    EXPECT_EQ(c->list(), shared);
    // The new glyph takes slot 0, freed by a, so the capacity stays at 2. The green pixel proves
    // that the slot's old blue image was replaced.
    EXPECT_EQ(c->imageIndex(ButtonState::Up), 0);
    EXPECT_EQ(shared->capacity(), 2);
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::green));

    // A new bitmap gives the slot back; a list without used slots goes, and
    // the cache goes with the first glyph object destroyed after its last list.
    big->setGlyph(solidGlyph(20, 20, Qt::red));
    // The 18 x 18 list lost its only user and is gone; the 16 x 16 list still serves b and c.
    EXPECT_EQ(GlyphCache::current()->listCount(), 1);
    b.reset();
    EXPECT_EQ(GlyphCache::current()->listCount(), 1);
    c.reset();
    // The last list goes with c, and the cache with it, although big is still alive: it holds no
    // slot. Its own destruction afterwards has to manage without a cache.
    EXPECT_EQ(GlyphCache::current(), nullptr);
    big.reset();
}

TEST(GlyphButtonProperties, RangesAndGlyphShapes)
{
    GlyphButton b;
    b.setMargin(3);
    // Values below -1 are ignored, so the 3 stays; -1 is the lowest one accepted.
    b.setMargin(-2);
    EXPECT_EQ(b.margin(), 3);
    b.setMargin(-1);
    EXPECT_EQ(b.margin(), -1);
    // Too large a count is cut to 4. Zero is ignored instead of being raised to 1, so the 4
    // remains.
    b.setNumGlyphs(9);
    EXPECT_EQ(b.numGlyphs(), 4);
    b.setNumGlyphs(0);
    EXPECT_EQ(b.numGlyphs(), 4);

    struct Shape {
        int w, h, want;
    };
    // A strip of square images gives its count; anything else keeps the count (3).
    for (const Shape& s : {Shape{36, 18, 2}, Shape{16, 16, 1}, Shape{80, 16, 1}, Shape{36, 19, 3},
                            Shape{64, 16, 4}, Shape{0, 16, 3}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        // Starting from 3, which no shape in the list yields by itself, tells a kept count from a
        // derived one. 36 / 18 gives 2; 80 / 16 gives 5, more than the limit of 4, and counts as a
        // single image; 36 is no multiple of 19, so the 3 stays.
        b.setNumGlyphs(3);
        // A bitmap without columns has no lower-left pixel to paint olive, so the empty one is
        // made directly.
        b.setGlyph(s.w ? solidGlyph(s.w, s.h, Qt::red) : QImage(0, 16, QImage::Format_RGB32));
        EXPECT_EQ(b.numGlyphs(), s.want);
    }
    EXPECT_EQ(GlyphButton().sizeHint(), QSize(75, 25));
    EXPECT_EQ(GlyphButton().focusPolicy(), Qt::StrongFocus);
}

// What setKind() is expected to leave in a button; a modal result of 0 means that the kind sets
// none.
struct KindCase {
    ButtonKind kind;
    const char* caption;
    bool isDefaultButton, isCancelButton;
    int modalResult;
    int glyphHeight;
};

// The glyph of All is 19 high. A 36 x 19 bitmap does not divide into squares, so its count of 2
// cannot be derived from its shape as it can for the 36 x 18 ones.
const KindCase kindCases[] = {
    {ButtonKind::Ok, "OK", true, false, 1, 18},          {ButtonKind::Cancel, "Cancel", false, true, 2, 18},
    {ButtonKind::Help, "&Help", false, false, 0, 18},    {ButtonKind::Yes, "&Yes", true, false, 6, 18},
    {ButtonKind::No, "&No", false, true, 7, 18},         {ButtonKind::Close, "&Close", false, false, 0, 18},
    {ButtonKind::Abort, "Abort", false, false, 3, 18},   {ButtonKind::Retry, "&Retry", false, false, 4, 18},
    {ButtonKind::Ignore, "&Ignore", false, false, 5, 18}, {ButtonKind::All, "&All", false, false, 8, 19},
};

TEST(GlyphButtonKind, StockKindsSetEverything)
{
    for (const KindCase& c : kindCases) {
        SCOPED_TRACE(c.caption);
        GlyphButton b;
        // An earlier caption must give way to the one of the kind.
        b.setText(QStringLiteral("Before"));
        b.setKind(c.kind);
        EXPECT_EQ(b.kind(), c.kind);
        EXPECT_EQ(b.text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(b.isDefaultButton(), c.isDefaultButton);
        EXPECT_EQ(b.isCancelButton(), c.isCancelButton);
        EXPECT_EQ(b.modalResult(), c.modalResult);
        EXPECT_EQ(b.numGlyphs(), 2);
        EXPECT_EQ(b.glyph().size(), QSize(36, c.glyphHeight));
        // Olive ground, left out when drawn.
        EXPECT_EQ(b.glyph().pixelColor(0, c.glyphHeight - 1), olive);
    }
}

TEST(GlyphButtonKind, FallsBackToCustomForGood)
{
    GlyphButton b;
    b.setKind(ButtonKind::Yes);
    // Yes carries the result 6, so 1 departs from it. Putting 6 back does not bring the kind back:
    // it is not worked out from the properties.
    b.setModalResult(1);
    EXPECT_EQ(b.kind(), ButtonKind::Custom);
    b.setModalResult(6);
    EXPECT_EQ(b.kind(), ButtonKind::Custom);
    // Setting the kind again applies it anew.
    b.setKind(ButtonKind::Yes);
    EXPECT_EQ(b.kind(), ButtonKind::Yes);
    EXPECT_EQ(b.modalResult(), 6);

    b.setGlyph(solidGlyph(16, 16, Qt::red));
    EXPECT_EQ(b.kind(), ButtonKind::Custom);
    // A fresh kind comes before each further change, since a button that is already Custom would
    // pass the check whatever the setter did.
    b.setKind(ButtonKind::No);
    b.setDefaultButton(true);
    EXPECT_EQ(b.kind(), ButtonKind::Custom);
    b.setKind(ButtonKind::Cancel);
    b.setCancelButton(false);
    EXPECT_EQ(b.kind(), ButtonKind::Custom);
}

// A shown dialog with an edit and three buttons, for clicks and keys.
class GlyphButtonDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        dlg.resize(400, 100);
        edit = new QLineEdit(&dlg);
        def = new GlyphButton(&dlg);
        def->move(0, 40);
        def->setDefaultButton(true);
        // The three buttons have different results, 1, 7 and 3, so the result alone tells which
        // one was pressed.
        def->setModalResult(1);
        can = new GlyphButton(&dlg);
        can->move(100, 40);
        can->setCancelButton(true);
        can->setModalResult(7); // not 2, so Esc is seen to press it
        other = new GlyphButton(&dlg);
        other->move(200, 40);
        other->setModalResult(3);
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }

    // The dialog's result, or -1 while it is still open.
    int outcome() const { return dlg.isVisible() ? -1 : dlg.result(); }

    QDialog dlg;
    QLineEdit* edit = nullptr;
    GlyphButton* def = nullptr;
    GlyphButton* can = nullptr;
    GlyphButton* other = nullptr;
};

TEST_F(GlyphButtonDialog, ModalResultIsSetBeforeTheClickEvent)
{
    // Stays -1 if the handler never runs, which no button's result could be mistaken for.
    int seenInHandler = -1;
    QObject::connect(other, &QPushButton::clicked, &dlg, [&] { seenInHandler = dlg.result(); });
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(outcome(), 3);
    // Read while the signal was being delivered, so the dialog had its result before any handler
    // ran.
    EXPECT_EQ(seenInHandler, 3);
}

TEST_F(GlyphButtonDialog, ZeroModalResultOnlyClicks)
{
    QSignalSpy clicked(other, &QPushButton::clicked);
    // Replaces the 3 from SetUp(); with 0 the click is reported and the dialog stays open.
    other->setModalResult(0);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(outcome(), -1);
}

// One key press: where the focus is, what is pressed, and the outcome() expected, with -1 for a
// dialog that stays open.
struct KeyCase {
    const char* name;
    int focus; // 0 edit, 1 Default, 2 Cancel, 3 other
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int want;
};

TEST_F(GlyphButtonDialog, EnterAndEsc)
{
    const KeyCase cases[] = {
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
    // In the order of the numbers in KeyCase::focus.
    QWidget* targets[] = {edit, def, can, other};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have closed the dialog, so it is cleared and shown again. The first
        // two cases both end with 1, and an old result must not stand in for a new one.
        dlg.setResult(0);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        targets[c.focus]->setFocus();
        // The key is sent to whatever has the focus, so a focus that did not move would test the
        // wrong widget.
        ASSERT_EQ(QApplication::focusWidget(), targets[c.focus]);
        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
        // Esc has to give 7, the Cancel button's result; QDialog's own handling of Esc would give
        // 0.
        EXPECT_EQ(outcome(), c.want);
    }
}

TEST_F(GlyphButtonDialog, EscPassesWhenTheCancelButtonIsDisabled)
{
    // A disabled button cannot be clicked, so the key has to go on to the dialog.
    can->setEnabled(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(outcome(), 0); // QDialog's own rejection
}

TEST_F(GlyphButtonDialog, AccessKeyClicks)
{
    QSignalSpy clicked(other, &QPushButton::clicked);
    // The ampersand makes Alt+R the button's shortcut, which works while the edit has the focus.
    other->setText(QStringLiteral("&Retry"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_R, Qt::AltModifier);
    // Qt answers a button's shortcut with an animated click, whose release comes a little later
    // from a timer, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 2000));
    EXPECT_EQ(outcome(), 3);
}

TEST_F(GlyphButtonDialog, CloseKindClosesWithoutClickEvent)
{
    QSignalSpy clicked(other, &QPushButton::clicked);
    // This kind also sets the modal result to 0, so the dialog closes because of the kind and not
    // because of the 3 from SetUp().
    other->setKind(ButtonKind::Close);
    QTest::mouseClick(other, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(clicked.count(), 0);
    // The click goes unreported, yet the button must be able to send signals afterwards.
    EXPECT_FALSE(other->signalsBlocked());
}

TEST_F(GlyphButtonDialog, HelpKindAsksForHelpOrClicks)
{
    QSignalSpy clicked(other, &QPushButton::clicked);
    QSignalSpy help(other, &GlyphButton::helpRequested);
    other->setKind(ButtonKind::Help);
    // No help context anywhere: an ordinary click.
    QTest::mouseClick(other, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(help.count(), 0);

    // Set on the dialog, not on the button: a button without a context of its own finds the one of
    // the window around it.
    dlg.setProperty(GlyphButton::helpContextProperty, 101);
    QTest::mouseClick(other, Qt::LeftButton);
    QApplication::processEvents();
    // Still 1 from the first click: a request for help takes the place of the click signal.
    EXPECT_EQ(clicked.count(), 1);
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.at(0).at(0).toInt(), 101);

    // The button's own context comes first.
    other->setHelpContext(100);
    QTest::mouseClick(other, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(help.count(), 2);
    // The second request's first argument: 100 from the button wins over the dialog's 101.
    EXPECT_EQ(help.at(1).at(0).toInt(), 100);
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace
