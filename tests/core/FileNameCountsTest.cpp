// The tree's count of file names: shared names, a first holder that lets go
// while others keep the name, and long runs of adds and removes checked
// against a plain map.
#include "core/tree/FileNameCounts.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <random>

TEST(FileNameCounts, SharedNamesAreCountedUntilTheLastHolderLetsGo)
{
    FileNameCounts counts;
    const std::string a1 = "Misc.txt", a2 = "Misc.txt", b = "ToDo.txt";
    counts.add(a1);
    counts.add(b);
    EXPECT_FALSE(counts.anyShared());
    counts.add(a2);
    EXPECT_TRUE(counts.anyShared());
    EXPECT_EQ(counts.count("Misc.txt"), 2);
    EXPECT_EQ(counts.count("ToDo.txt"), 1);
    EXPECT_EQ(counts.count("misc.txt"), 0); // names are bytes: no case folding
    EXPECT_EQ(counts.count(""), 0);
    EXPECT_EQ(counts.size(), 2u);

    counts.remove(a2);
    EXPECT_FALSE(counts.anyShared());
    EXPECT_EQ(counts.count("Misc.txt"), 1);
    counts.remove(a1);
    counts.remove(b);
    EXPECT_EQ(counts.count("Misc.txt"), 0);
    EXPECT_EQ(counts.size(), 0u);
    counts.remove(b); // not held: nothing happens
    EXPECT_EQ(counts.size(), 0u);
}

TEST(FileNameCounts, TheNameStaysKnownWhenItsFirstHolderGoesAway)
{
    FileNameCounts counts;
    auto first = std::make_unique<std::string>("Addresses.txt");
    const std::string second = "Addresses.txt";
    counts.add(*first);
    counts.add(second);
    counts.remove(*first);
    first.reset(); // its bytes are gone (the sanitizers see any look at them)
    EXPECT_EQ(counts.count("Addresses.txt"), 1);

    // Held again by a new holder, then let go by the old one.
    auto third = std::make_unique<std::string>("Addresses.txt");
    counts.add(*third);
    EXPECT_EQ(counts.count("Addresses.txt"), 2);
    counts.remove(second);
    EXPECT_EQ(counts.count("Addresses.txt"), 1);
    counts.remove(*third);
    third.reset();
    EXPECT_EQ(counts.count("Addresses.txt"), 0);
}

TEST(FileNameCounts, ManyAddsAndRemovesAgreeWithAPlainMap)
{
    // Few distinct names among many holders, so the table grows, names are
    // shared and removes move entries back across the end of the table.
    for (const int distinct : {7, 300, 5000}) {
        SCOPED_TRACE(distinct);
        std::mt19937 random{unsigned(distinct)};
        FileNameCounts counts;
        std::map<std::string, int> expected;
        std::list<std::string> holders; // strings that stay where they are
        for (int step = 0; step < 40000; ++step) {
            if (!holders.empty() && random() % 3 == 0) {
                auto it = holders.begin();
                std::advance(it, random() % holders.size());
                counts.remove(*it);
                if (--expected[*it] == 0)
                    expected.erase(*it);
                holders.erase(it);
            } else {
                holders.push_back("Note " + std::to_string(random() % unsigned(distinct)) + ".txt");
                counts.add(holders.back());
                ++expected[holders.back()];
            }
            if (step % 997 == 0) {
                bool shared = false;
                for (const auto& [name, n] : expected) {
                    ASSERT_EQ(counts.count(name), n) << name << " at step " << step;
                    shared = shared || n > 1;
                }
                ASSERT_EQ(counts.size(), expected.size());
                ASSERT_EQ(counts.anyShared(), shared);
            }
        }
        for (int i = 0; i < distinct; ++i) {
            const std::string name = "Note " + std::to_string(i) + ".txt";
            const auto it = expected.find(name);
            EXPECT_EQ(counts.count(name), it == expected.end() ? 0 : it->second) << name;
        }
    }
}
