// The compiled-in pictures: every name the windows load must give a picture of
// the right size, with a transparent background.
#include <QColor>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QImage Load(const char* Name)
{
    return QImage(QString::fromLatin1(Name)).convertToFormat(QImage::Format_ARGB32);
}

bool HasClearPixels(const QImage& I)
{
    for (int y = 0; y < I.height(); ++y)
        for (int x = 0; x < I.width(); ++x)
            if (qAlpha(I.pixel(x, y)) == 0)
                return true;
    return false;
}

QSet<QRgb> Colours(const QImage& I)
{
    QSet<QRgb> Found;
    for (int y = 0; y < I.height(); ++y)
        for (int x = 0; x < I.width(); ++x)
            if (qAlpha(I.pixel(x, y)) != 0)
                Found.insert(I.pixel(x, y));
    return Found;
}

TEST(Pictures, EveryPictureLoadsAtItsSize)
{
    const struct {
        const char* Name;
        int Size;
    } Pictures[] = {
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
    for (const auto& P : Pictures) {
        SCOPED_TRACE(P.Name);
        const QImage I = Load(P.Name);
        ASSERT_FALSE(I.isNull());
        EXPECT_EQ(I.size(), QSize(P.Size, P.Size));
        EXPECT_TRUE(HasClearPixels(I)) << "needs a transparent background";
    }
}

TEST(Pictures, TheAboutBoxIconKeepsToSixteenColours)
{
    const QImage Icon = Load(":/icons/quillet32.xpm");
    ASSERT_FALSE(Icon.isNull());
    EXPECT_LE(Colours(Icon).size(), 16);
}

TEST(Pictures, DisabledButtonsAreGreyedCopies)
{
    for (const char* Name : {"cut", "copy", "paste", "delete"}) {
        SCOPED_TRACE(Name);
        const QImage On = Load(qPrintable(QStringLiteral(":/toolbar/%1.xpm").arg(QLatin1String(Name))));
        const QImage Off = Load(qPrintable(QStringLiteral(":/toolbar/%1_off.xpm").arg(QLatin1String(Name))));
        ASSERT_FALSE(On.isNull() || Off.isNull());
        EXPECT_NE(On, Off);
        for (QRgb C : Colours(Off))
            EXPECT_TRUE(C == qRgb(128, 128, 128) || C == qRgb(255, 255, 255)) << std::hex << C;
    }
}

TEST(Pictures, CursorsAreBlackAndWhiteWithTheHotSpotOnTheirInk)
{
    for (const char* Name : {":/cursors/NODEINSERT.xpm", ":/cursors/NODECHILD.xpm"}) {
        SCOPED_TRACE(Name);
        const QImage I = Load(Name);
        ASSERT_FALSE(I.isNull());
        EXPECT_EQ(Colours(I), (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
        // The hot spot is the top-left pixel: the drop line's or the box's corner.
        EXPECT_EQ(I.pixel(0, 0), qRgb(0, 0, 0));
    }
    // The insert cursor's bar runs along the whole top edge, two pixels high.
    const QImage Insert = Load(":/cursors/NODEINSERT.xpm");
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(Insert.pixel(x, 0), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(Insert.pixel(x, 1), qRgb(0, 0, 0)) << x;
    }
}

} // namespace
