// The compiled-in pictures: every name the windows load must give a picture of
// the right size, with a transparent background.
#include <QColor>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QImage load(const char* name)
{
    return QImage(QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32);
}

bool hasClearPixels(const QImage& i)
{
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            if (qAlpha(i.pixel(x, y)) == 0)
                return true;
    return false;
}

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
        ASSERT_FALSE(i.isNull());
        EXPECT_EQ(i.size(), QSize(p.size, p.size));
        EXPECT_TRUE(hasClearPixels(i)) << "needs a transparent background";
    }
}

TEST(Pictures, TheAboutBoxIconKeepsToSixteenColours)
{
    const QImage icon = load(":/icons/quillet32.xpm");
    ASSERT_FALSE(icon.isNull());
    EXPECT_LE(colours(icon).size(), 16);
}

TEST(Pictures, DisabledButtonsAreGreyedCopies)
{
    for (const char* name : {"cut", "copy", "paste", "delete"}) {
        SCOPED_TRACE(name);
        const QImage on = load(qPrintable(QStringLiteral(":/toolbar/%1.xpm").arg(QLatin1String(name))));
        const QImage off = load(qPrintable(QStringLiteral(":/toolbar/%1_off.xpm").arg(QLatin1String(name))));
        ASSERT_FALSE(on.isNull() || off.isNull());
        EXPECT_NE(on, off);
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

} // namespace
