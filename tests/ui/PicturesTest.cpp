// The compiled-in pictures: every name the windows load must give a picture of
// the right size, with a transparent background, and a 2x form that screens
// scaling by 2 show instead of an enlarged, blurred 1x picture. The AtScaleTwo
// tests run in a pass of their own with QT_SCALE_FACTOR=2 (tests/CMakeLists.txt).
#include "support/TempDir.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/tree/TreeDrop.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/PrintProgressDialog.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/main/MainWindow.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QColor>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A missing or unreadable name gives a null image, and converting that leaves it null, so callers
// test isNull() before they look at pixels. The fixed ARGB32 format lets pictures stored with
// different palettes be compared with == and read with their alpha.
QImage load(const char* name)
{
    return QImage(QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32);
}

// Stops at the first pixel whose alpha is exactly 0. A half-clear pixel does not count, and a null
// image has no rows, so it gives false.
bool hasClearPixels(const QImage& i)
{
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            if (qAlpha(i.pixel(x, y)) == 0)
                return true;
    return false;
}

// Fully clear pixels are left out, since their hidden colour cannot be seen. The alpha stays part
// of each entry: opaque black is stored as qRgb(0, 0, 0), while a half-clear black would be a
// second colour.
QSet<QRgb> colours(const QImage& i)
{
    QSet<QRgb> found;
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            if (qAlpha(i.pixel(x, y)) != 0)
                found.insert(i.pixel(x, y));
    return found;
}

TEST(Pictures, EveryPictureLoadsAtItsSize)
{
    // One number serves for both sides, so each picture in this table must be square.
    const struct {
        const char* name;
        int size;
    } pictures[] = {
        {":/icons/quillet16.xpm", 16},       {":/icons/quillet32.xpm", 32},
        {":/icons/quillet48.xpm", 48},       {":/icons/quillet64.xpm", 64},
        {":/icons/quillet128.xpm", 128},     {":/toolbar/new.xpm", 16},
        {":/toolbar/save.xpm", 16},          {":/toolbar/deletefile.xpm", 16},
        {":/toolbar/print.xpm", 16},         {":/toolbar/cut.xpm", 16},
        {":/toolbar/cut_off.xpm", 16},       {":/toolbar/copy.xpm", 16},
        {":/toolbar/copy_off.xpm", 16},      {":/toolbar/paste.xpm", 16},
        {":/toolbar/paste_off.xpm", 16},     {":/toolbar/delete.xpm", 16},
        {":/toolbar/delete_off.xpm", 16},    {":/toolbar/find.xpm", 16},
        {":/toolbar/wordwrap.xpm", 16},      {":/toolbar/help.xpm", 16},
        {":/toolbar/node.xpm", 16},          {":/cursors/NODEINSERT.xpm", 32},
        {":/cursors/NODECHILD.xpm", 32},     {":/pictures/printer.xpm", 32},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const QImage i = load(p.name);
        // The assertion ends the whole test at the first picture that does not load; the two
        // checks after it let the loop go on to the next name.
        ASSERT_FALSE(i.isNull());
        EXPECT_EQ(i.size(), QSize(p.size, p.size));
        EXPECT_TRUE(hasClearPixels(i)) << "needs a transparent background";
    }
}

TEST(Pictures, TheAboutBoxIconKeepsToSixteenColours)
{
    const QImage icon = load(":/icons/quillet32.xpm");
    ASSERT_FALSE(icon.isNull());
    // The transparent background is not counted, so a picture with 16 visible colours and clear
    // pixels still passes.
    EXPECT_LE(colours(icon).size(), 16);
}

TEST(Pictures, DisabledButtonsAreGreyedCopies)
{
    for (const char* name : {"cut", "copy", "paste", "delete"}) {
        SCOPED_TRACE(name);
        // The pointer from qPrintable belongs to a temporary that lives until the end of the full
        // statement, so it is valid for the whole of the load call.
        const QImage on = load(qPrintable(QStringLiteral(":/toolbar/%1.xpm").arg(QLatin1String(name))));
        const QImage off = load(qPrintable(QStringLiteral(":/toolbar/%1_off.xpm").arg(QLatin1String(name))));
        ASSERT_FALSE(on.isNull() || off.isNull());
        EXPECT_NE(on, off);
        // The greyed form may hold opaque mid grey and opaque white and nothing else. A half-clear
        // grey fails too, as its alpha makes it a different value.
        for (QRgb c : colours(off))
            EXPECT_TRUE(c == qRgb(128, 128, 128) || c == qRgb(255, 255, 255)) << std::hex << c;
    }
}

TEST(Pictures, CursorsAreBlackAndWhiteWithTheHotSpotOnTheirInk)
{
    for (const char* name : {":/cursors/NODEINSERT.xpm", ":/cursors/NODECHILD.xpm"}) {
        SCOPED_TRACE(name);
        const QImage i = load(name);
        ASSERT_FALSE(i.isNull());
        // The sets must be equal, so both colours have to occur and a single grey or half-clear
        // pixel is enough to fail.
        EXPECT_EQ(colours(i), (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
        // The hot spot is the top-left pixel: the drop line's or the box's corner.
        EXPECT_EQ(i.pixel(0, 0), qRgb(0, 0, 0));
    }
    // The insert cursor's bar runs along the whole top edge, two pixels high.
    const QImage insert = load(":/cursors/NODEINSERT.xpm");
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(insert.pixel(x, 0), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(insert.pixel(x, 1), qRgb(0, 0, 0)) << x;
    }
}

// The 1x picture with every pixel made a 2x2 block: what a sharp but unrefined
// enlargement would look like.
QImage doubled(const QImage& i)
{
    // The default fast transformation copies pixels without blending: source pixel (3, 5) fills
    // columns 6 and 7 of rows 10 and 11, and a 16x16 picture becomes 32x32.
    return i.scaled(i.width() * 2, i.height() * 2); // fast: no smoothing
}

// Whether shot shows picture's pixels, except those that are clear or of the
// colour left out, exactly at some place.
bool shows(const QImage& shotIn, const QImage& pictureIn, QRgb leftOut = 0)
{
    // Both images are read by their stored pixels, whatever their device pixel ratio, so a 2x grab
    // is compared pixel for pixel with a 2x picture.
    const QImage shot = shotIn.convertToFormat(QImage::Format_RGB32);
    const QImage picture = pictureIn.convertToFormat(QImage::Format_ARGB32);
    // Collecting the pixels that matter once keeps the search below short. The default leftOut of
    // 0 is a clear black, which no opaque pixel equals, so nothing is left out unless the caller
    // names a colour. If no ink remains, the first place tried counts as a match.
    std::vector<QPoint> ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255 && picture.pixel(x, y) != leftOut)
                ink.emplace_back(x, y);
    // Tries each offset at which the picture lies wholly inside the shot: a 32-pixel-high picture
    // in a 48-pixel-high shot gives oy from 0 to 16. A picture larger than the shot is not found.
    for (int oy = 0; oy + picture.height() <= shot.height(); ++oy)
        for (int ox = 0; ox + picture.width() <= shot.width(); ++ox)
            if (std::all_of(ink.begin(), ink.end(), [&](const QPoint& p) {
                    // The mask drops the alpha byte, so just red, green and blue decide.
                    return (shot.pixel(ox + p.x(), oy + p.y()) & 0xFFFFFFu) == (picture.pixel(p) & 0xFFFFFFu);
                }))
                return true;
    return false;
}

TEST(Pictures, EveryPictureHasASharpTwiceSizeForm)
{
    // Counts the 1x files met, because a folder that is missing or empty would otherwise let the
    // loop pass without checking anything.
    int count = 0;
    for (const char* folder : {":/toolbar", ":/cursors", ":/glyphs", ":/dialogs", ":/pictures"}) {
        QDirIterator it(QString::fromLatin1(folder));
        while (it.hasNext()) {
            const QString path = it.next();
            // The @2x files are listed beside the 1x ones; they are checked through loadPicture
            // below and must not be taken for pictures of their own.
            if (path.contains(QLatin1Char('@')))
                continue;
            SCOPED_TRACE(path.toStdString());
            ++count;
            const QImage one = loadPicture(path, 1);
            EXPECT_EQ(one, QImage(path)) << "the 1x form is the picture as it was";
            EXPECT_EQ(one.devicePixelRatio(), 1);
            // Asking for ratio 2 has to give an image that carries ratio 2 itself, which tells a
            // real 2x form from the 1x picture handed back.
            const QImage two = loadPicture(path, 2).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(two.devicePixelRatio(), 2) << "no 2x form";
            ASSERT_EQ(two.size(), one.size() * 2);
            // Hard edges: no colour that the 1x picture does not have (a smooth
            // enlargement blends neighbours into new ones), no half-clear pixel.
            const QSet<QRgb> palette = colours(one.convertToFormat(QImage::Format_ARGB32));
            for (QRgb c : colours(two))
                EXPECT_TRUE(palette.contains(c)) << std::hex << c;
            int halfClear = 0;
            // Each comparison adds 0 or 1, so the sum is the number of pixels that are neither
            // fully clear nor fully opaque.
            for (int y = 0; y < two.height(); ++y)
                for (int x = 0; x < two.width(); ++x)
                    halfClear += qAlpha(two.pixel(x, y)) != 0 && qAlpha(two.pixel(x, y)) != 255;
            EXPECT_EQ(halfClear, 0);
            // The same picture: refined at its edges, equal to the doubled 1x elsewhere.
            const QImage plain = doubled(one.convertToFormat(QImage::Format_ARGB32));
            // Two clear pixels count as equal even when their hidden colours differ.
            int same = 0;
            for (int y = 0; y < two.height(); ++y)
                for (int x = 0; x < two.width(); ++x)
                    same += two.pixel(x, y) == plain.pixel(x, y) || (qAlpha(two.pixel(x, y)) == 0 && qAlpha(plain.pixel(x, y)) == 0);
            // At least 85 percent must agree. For a 16x16 picture the 2x form has 1024 pixels, so
            // 870 must match and up to 154 may be refined.
            EXPECT_GE(same, two.width() * two.height() * 85 / 100);
        }
    }
    EXPECT_EQ(count, 30); // 16 toolbar, 2 cursors, 10 glyphs, the question and the printer
}

TEST(Pictures, ToolbarIconHoldsBothFormsForItsStates)
{
    const QIcon icon = pictureIcon(QStringLiteral(":/toolbar/copy.xpm"), QStringLiteral(":/toolbar/copy_off.xpm"));
    const struct {
        qreal ratio;
        QIcon::Mode mode;
        const char* path;
    } cases[] = {
        {1, QIcon::Normal, ":/toolbar/copy.xpm"},
        {2, QIcon::Normal, ":/toolbar/copy@2x.xpm"},
        {1, QIcon::Disabled, ":/toolbar/copy_off.xpm"},
        {2, QIcon::Disabled, ":/toolbar/copy_off@2x.xpm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The size is in logical pixels: 16x16 at ratio 2 asks for 32x32 real ones. The exact
        // comparison that follows fails if the icon scales one form to stand in for the other.
        const QPixmap pm = icon.pixmap(QSize(16, 16), c.ratio, c.mode);
        EXPECT_EQ(pm.devicePixelRatio(), c.ratio);
        EXPECT_EQ(pm.toImage().convertToFormat(QImage::Format_ARGB32),
                  QImage(QString::fromLatin1(c.path)).convertToFormat(QImage::Format_ARGB32));
    }
}

// ---- at QT_SCALE_FACTOR=2 ------------------------------------------------------

class AtScaleTwo : public ::testing::Test {
protected:
    // Qt reads the scale factor when the application object is made, so it must be in the
    // environment beforehand. A fatal failure here keeps the test body from running at the wrong
    // scale.
    void SetUp() override { ASSERT_EQ(qApp->devicePixelRatio(), 2) << "run with QT_SCALE_FACTOR=2"; }
};

TEST_F(AtScaleTwo, ToolbarButtonsPaintTheirTwiceSizeForm)
{
    TempDir dir;
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    MainWindow w(locationsFor(dir.path()), options, {});
    // The window is shown and its events handled first, so that the buttons have their final size
    // and state when they are grabbed.
    w.show();
    QCoreApplication::processEvents();
    const struct {
        const char* button;
        const char* picture;
    } buttons[] = {
        {"newButton", "new"},       {"saveButton", "save"},   {"deleteNoteButton", "deletefile"},
        {"printButton", "print"},   {"cutButton", "cut"},     {"copyButton", "copy"},
        {"pasteButton", "paste"},   {"deleteButton", "delete"}, {"findButton", "find"},
        {"wordWrapButton", "wordwrap"}, {"helpButton", "help"},
    };
    int disabled = 0;
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        auto* button = w.findChild<QToolButton*>(QString::fromLatin1(b.button));
        ASSERT_TRUE(button);
        // The grab is made at the widget's own ratio, so the shot holds two real pixels for each
        // logical one and can contain the 2x picture unscaled.
        const QImage shot = button->grab().toImage();
        ASSERT_EQ(shot.devicePixelRatio(), 2);
        // Cut, Copy, Paste and Delete are greyed with nothing selected or copied.
        const bool off = !button->isEnabled();
        disabled += off;
        const QString name = QString::fromLatin1(b.picture) + (off ? QStringLiteral("_off") : QString());
        const QImage two(QStringLiteral(":/toolbar/%1@2x.xpm").arg(name));
        EXPECT_TRUE(shows(shot, two)) << "the 2x form is not what the button shows";
        // Where the 2x form differs from the doubled 1x picture, the doubled one must not show.
        const QImage plain = doubled(QImage(QStringLiteral(":/toolbar/%1.xpm").arg(name))).convertToFormat(QImage::Format_ARGB32);
        // If the 2x form is no different from the doubled picture, the button rightly shows both,
        // and the opposite check would fail.
        if (plain != two.convertToFormat(QImage::Format_ARGB32)) {
            EXPECT_FALSE(shows(shot, plain));
        }
    }
    // Makes sure that at least one _off picture was really looked at.
    EXPECT_GT(disabled, 0);
}

TEST_F(AtScaleTwo, TreeNodesGlyphsAndDialogPicturesUseTheTwiceSizeForm)
{
    NoteTree tree;
    tree.resize(200, 100);
    // The tree takes ownership of the node and deletes it.
    tree.addTopLevelItem(new NoteNode("ToDo", "ToDo.txt"));
    tree.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows(tree.viewport()->grab().toImage(), QImage(QStringLiteral(":/toolbar/node@2x.xpm"))));

    GlyphButton ok;
    ok.setKind(ButtonKind::Ok);
    ok.show();
    // Takes the 36x36 square at the left end of the picture, which is 18x18 logical pixels. The
    // colour of its bottom-left pixel is left out of the match, so the button may paint something
    // else in those places.
    const QImage okGlyph = QImage(QStringLiteral(":/glyphs/NBOK@2x.xpm")).copy(0, 0, 36, 36);
    EXPECT_TRUE(shows(ok.grab().toImage(), okGlyph, okGlyph.pixel(0, 35)));

    QuestionBox question(nullptr);
    PrintProgressDialog printing(nullptr);
    AboutBox about(nullptr, "http://example.net/");
    // The list type is spelled out because the three pointers have different types and the loop
    // could not deduce a common one.
    for (QWidget* dialog : std::initializer_list<QWidget*>{&question, &printing, &about}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const auto* icon = dialog->findChild<QLabel*>(QStringLiteral("icon"));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->pixmap().devicePixelRatio(), 2);
        // A pixmap's size is in real pixels, so 64x64 at ratio 2 covers 32x32 logical ones.
        EXPECT_EQ(icon->pixmap().size(), QSize(64, 64));
    }

    // The drag cursors, with the hot spot still on the top-left pixel.
    for (short cursor : {CursorNodeInsert, CursorNodeChild}) {
        setAppCursor(cursor);
        // This pointer is null when no override cursor is set, hence the assertion before it is
        // used.
        const QCursor* shown = QApplication::overrideCursor();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->pixmap().devicePixelRatio(), 2);
        EXPECT_EQ(shown->pixmap().size(), QSize(64, 64));
        EXPECT_EQ(shown->hotSpot(), QPoint(0, 0));
    }
    // The override cursor belongs to the whole application, so it is put back to the default when
    // both have been checked.
    setAppCursor(CursorDefault);
}

} // namespace
