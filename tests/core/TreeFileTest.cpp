// The tree file and the file-name rules.
#include "core/platform/FileSystem.h"
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::vector<TreeRow> exampleRows = {
    {0, "ToDo", "ToDo.txt"},
    {1, "Work", "Work.txt"},
    {1, "Home", "Home.txt"},
    {0, "Misc", "Misc.txt"},
};

const std::string exampleBytes = std::string("\x01"
                                             "\x04\0\0\0ToDo"
                                             "\x08\0\0\0ToDo.txt"
                                             "\x00"
                                             "\x04\0\0\0Work"
                                             "\x08\0\0\0Work.txt"
                                             "\x02"
                                             "\x04\0\0\0Home"
                                             "\x08\0\0\0Home.txt"
                                             "\x02"
                                             "\x04\0\0\0Misc"
                                             "\x08\0\0\0Misc.txt",
                                             84);

std::string record(unsigned char flags, const std::string& caption, const std::string& fileName)
{
    std::string r(1, char(flags));
    for (const std::string* s : {&caption, &fileName}) {
        for (int shift = 0; shift < 32; shift += 8)
            r.push_back(char(uint32_t(s->size()) >> shift));
        r.append(*s);
    }
    return r;
}

// A valid pre-order: each depth at most one more than the row before.
std::vector<TreeRow> randomTree(std::mt19937& rng, size_t count)
{
    std::vector<TreeRow> rows;
    int depth = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            depth = std::uniform_int_distribution<int>(0, depth + 1)(rng);
        std::string name("N");
        name += std::to_string(i);
        rows.push_back({depth, name, name + ".txt"});
    }
    return rows;
}

class TreeFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string tree = dir.file("ztree.dat");
};

TEST_F(TreeFileTest, ExampleTreeReadsAndWritesByteForByte)
{
    EXPECT_EQ(encodeTree(exampleRows), exampleBytes);

    dir.write("ztree.dat", exampleBytes);
    const TreeLoad l = readTreeFile(tree);
    EXPECT_TRUE(l.complete);
    EXPECT_EQ(l.rows, exampleRows);

    writeTreeFile(tree, l.rows);
    EXPECT_EQ(dir.read("ztree.dat"), exampleBytes);
    EXPECT_FALSE(dir.exists("ztree.dat.tmp"));
    // Whatever name the writer gives its temporary file, none is left beside the tree.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"ztree.dat"});
}

TEST_F(TreeFileTest, FlagsComeFromTheDepthSequence)
{
    // Only top-level nodes: 00 on all but the last.
    EXPECT_EQ(encodeTree({{0, "a", ""}, {0, "b", ""}, {0, "c", ""}}),
              record(0, "a", "") + record(0, "b", "") + record(2, "c", ""));
    // A deep last branch closes several levels at once; its parent's sibling
    // comes after the whole subtree.
    EXPECT_EQ(encodeTree({{0, "a", ""}, {1, "b", ""}, {2, "c", ""}, {1, "d", ""}, {2, "e", ""}, {3, "f", ""}, {0, "g", ""}}),
              record(1, "a", "") + record(1, "b", "") + record(2, "c", "") + record(3, "d", "") + record(3, "e", "") +
                  record(2, "f", "") + record(2, "g", ""));
    EXPECT_EQ(encodeTree({}), "");
}

// The reader trusts the flags, not the writer's habits.
TEST_F(TreeFileTest, ReaderFollowsTheFlagsAndTheEndOfFile)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int> depths;
        bool complete; // the last record promises no more rows (children or a next sibling)
    } cases[] = {
        {"children flag on the last record", record(0, "a", "") + record(1, "b", ""), {0, 0}, false},
        {"last child without bit 1 closes at the end", record(1, "a", "") + record(0, "b", "") + record(0, "c", ""), {0, 1, 1},
         false},
        {"bit 1 on top level is not consulted", record(2, "a", "") + record(2, "b", "") + record(0, "c", ""), {0, 0, 0}, false},
        {"bit 1 returns one level at a time",
         record(1, "a", "") + record(1, "b", "") + record(2, "c", "") + record(0, "d", "") + record(2, "e", "") + record(0, "f", ""),
         {0, 1, 2, 1, 1, 0}, false},
        {"a parent whose children closed, ends its own level by bit 1",
         record(1, "a", "") + record(3, "b", "") + record(2, "c", "") + record(0, "d", ""),
         {0, 1, 2, 0}, false},
        {"a last child closing a level whose parent has a next sibling",
         record(1, "a", "") + record(1, "b", "") + record(2, "c", ""), {0, 1, 2}, false},
        {"every level closed", record(3, "a", "") + record(3, "b", "") + record(2, "c", ""), {0, 1, 2}, true},
        {"empty file", "", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("ztree.dat", c.bytes);
        const TreeLoad l = readTreeFile(tree);
        EXPECT_EQ(l.complete, c.complete);
        std::vector<int> depths;
        for (const TreeRow& r : l.rows)
            depths.push_back(r.depth);
        EXPECT_EQ(depths, c.depths);
    }
}

TEST_F(TreeFileTest, FileCutShortAnywhereKeepsTheWholeRecordsBeforeIt)
{
    for (size_t len = 0; len < exampleBytes.size(); ++len) {
        SCOPED_TRACE(len);
        dir.write("ztree.dat", exampleBytes.substr(0, len));
        const TreeLoad l = readTreeFile(tree);
        const size_t whole = len / 21;
        EXPECT_EQ(l.rows, std::vector<TreeRow>(exampleRows.begin(), exampleRows.begin() + long(whole)));
        // A file cut at a record boundary reads without failure, but its last
        // record still promises more rows: only the empty and the whole file
        // are complete.
        EXPECT_EQ(l.complete, len == 0 || len == exampleBytes.size());
    }
}

TEST_F(TreeFileTest, UnreadableFilesGiveNoRows)
{
    EXPECT_FALSE(readTreeFile(tree).complete);
    EXPECT_FALSE(dir.exists("ztree.dat")); // reading creates nothing

    dir.write("ztree.dat", exampleBytes);
    {
        RecordFile holder; // another copy of the program has it open
        holder.open(tree);
        const TreeLoad l = readTreeFile(tree);
        EXPECT_FALSE(l.complete);
        EXPECT_TRUE(l.rows.empty());
        EXPECT_EQ(l.openError, EWOULDBLOCK);
    }
    // A file that may not be written is still read, under its own shared lock.
    ASSERT_EQ(::chmod(tree.c_str(), 0444), 0);
    {
        RecordFile reader; // another copy of the program is loading it
        reader.m_readOnly = true;
        reader.open(tree);
        const TreeLoad l = readTreeFile(tree);
        EXPECT_TRUE(l.complete);
        EXPECT_EQ(l.rows, exampleRows);
    }
    EXPECT_EQ(dir.read("ztree.dat"), exampleBytes);
    QDir().mkpath(QString::fromStdString(dir.file("folder")));
    EXPECT_FALSE(readTreeFile(dir.file("folder")).complete);
}

TEST_F(TreeFileTest, AnyValidTreeRoundTrips)
{
    std::mt19937 rng(20240611);
    for (size_t count : {1, 2, 3, 5, 10, 50, 500}) {
        for (int round = 0; round < 20; ++round) {
            const std::vector<TreeRow> rows = randomTree(rng, count);
            writeTreeFile(tree, rows);
            const TreeLoad l = readTreeFile(tree);
            ASSERT_TRUE(l.complete);
            ASSERT_EQ(l.rows, rows) << count << " nodes, round " << round;
        }
    }
}

TEST_F(TreeFileTest, OddBytesInCaptionsAndNamesSurvive)
{
    const std::vector<TreeRow> rows = {
        {0, "Caf\xE9 & Th\xE9", "Caf\xE9 & Th\xE9.txt"},
        {1, "a/b:c*?\"<>|\\", "abc.txt"},
        {1, "", ""},
        {0, std::string("nul\0in\x01side", 11), "  spaced  .txt"},
        {0, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9.txt"},
    };
    writeTreeFile(tree, rows);
    const TreeLoad l = readTreeFile(tree);
    EXPECT_TRUE(l.complete);
    EXPECT_EQ(l.rows, rows);
}

// Deep nesting must not exhaust the stack, and a big tree must load fast.
TEST_F(TreeFileTest, HundredThousandNodes)
{
    std::vector<TreeRow> chain;
    for (int i = 0; i < 100000; ++i)
        chain.push_back({i, "c", "c.txt"});
    writeTreeFile(tree, chain);
    TreeLoad l = readTreeFile(tree);
    EXPECT_TRUE(l.complete);
    EXPECT_EQ(l.rows, chain);

    std::mt19937 rng(7);
    const std::vector<TreeRow> wide = randomTree(rng, 100000);
    writeTreeFile(tree, wide);
    const auto start = std::chrono::steady_clock::now();
    l = readTreeFile(tree);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(l.complete);
    EXPECT_EQ(l.rows, wide);
    RecordProperty("LoadSeconds", std::to_string(seconds));
    EXPECT_LT(seconds, 2.0); // catches quadratic work, even in a sanitizer build on a busy machine
}

TEST_F(TreeFileTest, NothingAtATemporaryNameIsFollowedOrWrittenThrough)
{
    dir.write("ztree.dat", exampleBytes);
    dir.write("outside/victim", "keep");
    const std::vector<TreeRow> other = {{0, "x", "x.txt"}};

    // The old fixed name, and the first hidden names the save will try: a
    // link to a file outside, a link to nothing, a folder and another file.
    const std::string victim = dir.file("outside/victim");
    ASSERT_EQ(::symlink(victim.c_str(), (tree + ".tmp").c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), dir.file(".quillet-T0").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("outside/new").c_str(), dir.file(".quillet-T1").c_str()), 0);
    QDir().mkpath(QString::fromStdString(dir.file(".quillet-T2")));
    dir.write(".quillet-T3", "theirs");
    int next = 0;
    setTempNameSource([&next] { return "T" + std::to_string(next++); });
    writeTreeFile(tree, other);
    setTempNameSource(nullptr);

    EXPECT_EQ(next, 5); // the fifth name was free and took the new tree
    EXPECT_EQ(readTreeFile(tree).rows, other);
    EXPECT_FALSE(QFileInfo(QString::fromStdString(tree)).isSymLink());
    EXPECT_EQ(dir.read("outside/victim"), "keep");
    EXPECT_FALSE(dir.exists("outside/new"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(tree + ".tmp")).isSymLink());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file(".quillet-T2"))).isDir());
    EXPECT_EQ(dir.read(".quillet-T3"), "theirs");
    EXPECT_FALSE(dir.exists(".quillet-T4"));

    // The tree file as a link is written through, as notes and options are.
    dir.write("elsewhere.dat", exampleBytes);
    ASSERT_EQ(::unlink(tree.c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("elsewhere.dat").c_str(), tree.c_str()), 0);
    writeTreeFile(tree, other);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(tree)).isSymLink());
    EXPECT_EQ(dir.read("elsewhere.dat"), encodeTree(other));

    // A folder stands at the tree's path: it stays, and nothing is left.
    const std::string blocked = dir.file("blocked");
    QDir().mkpath(QString::fromStdString(blocked + "/inside"));
    EXPECT_THROW(writeTreeFile(blocked, other), RecordFileError);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(blocked)).isDir());
    // No hidden file is left by any of these saves.
    const QStringList left = QDir(QString::fromStdString(dir.path())).entryList(QDir::Hidden | QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(std::set<QString>(left.begin(), left.end()),
              (std::set<QString>{".quillet-T0", ".quillet-T1", ".quillet-T2", ".quillet-T3", "blocked", "elsewhere.dat",
                                 "outside", "ztree.dat", "ztree.dat.tmp"}));
}

TEST(FileNameRule, BaseFromCaption)
{
    const struct {
        std::string caption, base;
    } cases[] = {
        {"a/b:c", "abc"},
        {"notes.2020", "notes2020"},
        {"...", "New Folder"},
        {"\"*./:<>?\\|", "New Folder"},
        {"", "New Folder"},
        {"AUX", "New Folder"},
        {"Con", "New Folder"},
        {"pRn", "New Folder"},
        {"c.o.n", "New Folder"}, // tested after the characters are dropped
        {"aux1", "aux1"},
        {"nul", "nul"},
        {"com1", "com1"},
        {" aux ", " aux "},
        {"  two  blanks ", "  two  blanks "},
        {"Caf\xE9 cr\xC3\xA8me", "Caf\xE9 cr\xC3\xA8me"},
        {"tab\there\x01", "tab\there\x01"},
        {"\xC1UX", "\xC1UX"}, // only A to Z are folded
        {std::string("nul\0in", 6), "nulin"},
        {std::string("\0", 1), "New Folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(fileNameBase(c.caption), c.base);
    }
}

// A copy's name says what it is: a long note name is cut, never the suffix.
TEST(FileNameRule, ASuffixSurvivesALongName)
{
    const std::string suffix = " (changed outside Quillet)";
    EXPECT_EQ(fileNameBaseWithSuffix("Note", suffix.substr(1)), "Note" + suffix);
    for (const std::string& name : {std::string(300, 'n'), std::string(120, 'a') + std::string(60, '\xC3') + "\xA9"}) {
        const std::string base = fileNameBaseWithSuffix(name, suffix.substr(1));
        EXPECT_EQ(base.substr(base.size() - suffix.size()), suffix);
        EXPECT_LE(base.size() + 20 + 4, maxFileNameBytes);
        EXPECT_EQ(base.compare(0, 10, name, 0, 10), 0);
    }
}

TEST(FileNameRule, FirstFreeName)
{
    TempDir dir;
    EXPECT_EQ(freeFileName("Misc", dir.path(), nullptr), "Misc.txt");
    dir.write("Misc.txt", "");
    EXPECT_EQ(freeFileName("Misc", dir.path(), nullptr), "Misc2.txt");
    dir.write("New Folder.txt", "");
    dir.write("New Folder2.txt", "");
    EXPECT_EQ(freeFileName("New Folder", dir.path(), nullptr), "New Folder3.txt");
    QDir().mkpath(QString::fromStdString(dir.file("Box.txt"))); // a folder takes the name too
    EXPECT_EQ(freeFileName("Box", dir.path(), nullptr), "Box2.txt");
    EXPECT_EQ(freeFileName("Misc", dir.path(), [](const std::string& n) { return n == "Misc2.txt" || n == "Misc3.txt"; }),
              "Misc4.txt");
    // The text folder need not exist yet.
    EXPECT_EQ(freeFileName("Misc", dir.file("none/"), nullptr), "Misc.txt");
}

TEST(FileNameRule, SafeNames)
{
    for (const char* unsafe : {"", ".", "..", "/etc/passwd", "../x.txt", "a/b.txt", "a\\b.txt", "\\x", "dir/"}) {
        SCOPED_TRACE(unsafe);
        EXPECT_FALSE(isSafeFileName(unsafe));
    }
    EXPECT_FALSE(isSafeFileName(std::string("a\0b.txt", 7))); // the path would end at the NUL
    for (const char* safe : {"a.txt", "...", ".hidden", "a..b", "New Folder2.txt", "Caf\xE9.txt", "x"}) {
        SCOPED_TRACE(safe);
        EXPECT_TRUE(isSafeFileName(safe));
    }
}

TEST(FileNameRule, UnsafeNamesGetNamesFromTheirCaptions)
{
    TempDir dir;
    dir.write("Misc.txt", "");
    std::vector<TreeRow> rows = {
        {0, "Misc", "../../etc/passwd"},
        {1, "Keep", "Keep.txt"},
        {1, "Notes", "/abs/Notes.txt"},
        {0, "Notes", ""},
        {0, "Held", "Notes2.txt"},
        {0, "a:b", ".."},
        {0, "Sub", "Sub\\x.txt"},
    };
    EXPECT_EQ(makeFileNamesSafe(rows, dir.path()), 5);
    const std::vector<TreeRow> expected = {
        {0, "Misc", "Misc2.txt"},  // Misc.txt exists
        {1, "Keep", "Keep.txt"},
        {1, "Notes", "Notes.txt"},
        {0, "Notes", "Notes3.txt"}, // Notes.txt given above, Notes2.txt held by another row
        {0, "Held", "Notes2.txt"},
        {0, "a:b", "ab.txt"},
        {0, "Sub", "Sub.txt"},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(makeFileNamesSafe(rows, dir.path()), 0);
}

} // namespace
