// Overlong lines held as several editor blocks: joining gives back exactly the
// text that was split, and no block is longer than asked.
#include "core/layout/LongLines.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(LongLines, SplittingAndJoiningKeepEveryCharacter)
{
    const QString pair = QString::fromUtf16(u"\U0001F600"); // a surrogate pair
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"short lines", QStringLiteral("one\ntwo\n\nthree\n")},
        {"exactly the length", QString(8, u'a') + u'\n' + QString(8, u'b')},
        {"one past", QString(9, u'a')},
        {"no blanks", QString(37, u'x') + u'\n' + QString(3, u'y')},
        {"blanks", QStringLiteral("aaaa bbb cc d eeeeeeee ffff gg h iiiiiiiiiii\n")},
        {"trailing long line", QStringLiteral("a\n") + QString(20, u'z')},
        {"surrogates", pair.repeated(13) + u'\n' + QString(7, u'q') + pair.repeated(5)},
        {"blank lines between", QString(17, u'k') + QStringLiteral("\n\n\n") + QString(17, u'k')},
        {"letters with marks", QString::fromUtf16(u"e\u0301\u0323").repeated(9)},
        {"joined emoji", QString::fromUtf16(u"\U0001F469\u200D\U0001F4BB").repeated(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LongLineBlocks blocks = splitLongLines(c.text, 8);
        EXPECT_EQ(joinLongLines(blocks), c.text);
        EXPECT_TRUE(std::is_sorted(blocks.continuations.begin(), blocks.continuations.end()));
        const QStringList parts = blocks.text.split(u'\n');
        for (int i = 0; i < parts.size(); ++i) {
            EXPECT_LE(parts[i].size(), 8) << i;
            // No block starts with the second half of a pair.
            // Nor with a mark or a joiner that belongs to the character before.
            if (!parts[i].isEmpty()) {
                EXPECT_FALSE(parts[i][0].isLowSurrogate()) << i;
                EXPECT_FALSE(parts[i][0].isMark()) << i;
                EXPECT_NE(parts[i][0], QChar(0x200D)) << i;
                if (i > 0 && !parts[i - 1].isEmpty()) {
                    EXPECT_NE(parts[i - 1].back(), QChar(0x200D)) << i;
                }
            }
        }
        // A block of a split line is never empty, so its joints are visible where they are.
        for (const int number : blocks.continuations)
            EXPECT_FALSE(parts[number].isEmpty()) << number;
    }
}

TEST(LongLines, ShortLinesStayAsTheyAreAndBlanksEndBlocks)
{
    const QString text = QStringLiteral("short\nlines\n12345678");
    const LongLineBlocks same = splitLongLines(text, 8);
    EXPECT_EQ(same.text, text);
    EXPECT_TRUE(same.continuations.empty());

    // "aaaaa bbb" is cut after the blank in the block's last quarter; "xxxxxxxxxxx" anywhere.
    const LongLineBlocks cut = splitLongLines(QStringLiteral("one\naaaaaaa bbb\nxxxxxxxxxxx"), 8);
    EXPECT_EQ(cut.text, QStringLiteral("one\naaaaaaa \nbbb\nxxxxxxxx\nxxx"));
    EXPECT_EQ(cut.continuations, (std::vector<int>{2, 4}));
}

} // namespace
