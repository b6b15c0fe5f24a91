// The name table of the whole-tree work: every name found with its number
// after the table grew many times, names that differ in a byte or in length
// kept apart, and a name put in twice keeping its first number.
#include "core/tree/NameTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(NameTable, EveryNameKeepsItsNumberAsTheTableGrows)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back("Note " + std::to_string(i) + ".txt");
    names.push_back(std::string("a\0b", 3));
    names.push_back(std::string("a\0c", 3));
    names.push_back("");
    NameTable table; // grows from its smallest size
    for (size_t i = 0; i < names.size(); ++i) {
        const auto [value, added] = table.insert(names[i], int(i));
        ASSERT_TRUE(added) << names[i];
        ASSERT_EQ(*value, int(i));
    }
    EXPECT_EQ(table.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const int* value = table.find(names[i]);
        ASSERT_TRUE(value) << names[i];
        EXPECT_EQ(*value, int(i)) << names[i];
    }
    EXPECT_EQ(table.find("Note 20000.txt"), nullptr);
    EXPECT_EQ(table.find(std::string("a\0", 2)), nullptr);
    EXPECT_EQ(table.find("a"), nullptr);

    // Put in again: the first number stays, and can be changed through the pointer.
    const std::string again = "Note 7.txt";
    const auto [value, added] = table.insert(again, -5);
    EXPECT_FALSE(added);
    EXPECT_EQ(*value, 7);
    *value = 70;
    EXPECT_EQ(*table.find("Note 7.txt"), 70);
    EXPECT_EQ(table.size(), names.size());
}
