// The tree file and the file-name rules.
#include "storage/NFile.h"
#include "storage/NTreeData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

// Checks the binary tree file and the rules that make file names from captions. A tree is a list
// of rows in pre-order with a depth each. EncodeTree turns the depths into two flag bits per
// record, WriteTreeFile writes the bytes to a temporary file and renames it over the old one, and
// ReadTreeFile rebuilds the depths from the flags and reports whether the file ended cleanly after
// a record. The name tests go from the base of a name to the first free one, and then to whole
// rows whose stored names are refused.
const std::vector<TTreeRow> ExampleRows = {
    {0, "ToDo", "ToDo.txt"},
    {1, "Work", "Work.txt"},
    {1, "Home", "Home.txt"},
    {0, "Misc", "Misc.txt"},
};

const std::string ExampleBytes = std::string("\x01"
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

// Builds a record without EncodeTree, so tests can also make flag sequences that the writer does
// not produce.
std::string Record(unsigned char Flags, const std::string& Caption, const std::string& FileName)
{
    std::string R(1, char(Flags));
    for (const std::string* S : {&Caption, &FileName}) {
        for (int Shift = 0; Shift < 32; Shift += 8)
            R.push_back(char(uint32_t(S->size()) >> Shift));
        R.append(*S);
    }
    return R;
}

// A valid pre-order: each depth at most one more than the row before.
std::vector<TTreeRow> RandomTree(std::mt19937& Rng, size_t Count)
{
    std::vector<TTreeRow> Rows;
    int Depth = 0;
    for (size_t I = 0; I < Count; ++I) {
        // The first row must be a root at depth 0. Both bounds are included, so after depth 2
        // comes 0 to 3: a row may close several levels but opens at most one.
        if (I > 0)
            Depth = std::uniform_int_distribution<int>(0, Depth + 1)(Rng);
        std::string Name("N");
        Name += std::to_string(I);
        Rows.push_back({Depth, Name, Name + ".txt"});
    }
    return Rows;
}

class NTreeDataTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Tree = Dir.File("ztree.dat");
};

TEST_F(NTreeDataTest, ExampleTreeReadsAndWritesByteForByte)
{
    // Fixed bytes check each direction by itself; a round trip alone would miss a mistake made the
    // same way in writer and reader.
    EXPECT_EQ(EncodeTree(ExampleRows), ExampleBytes);

    Dir.Write("ztree.dat", ExampleBytes);
    const TTreeLoad L = ReadTreeFile(Tree);
    EXPECT_TRUE(L.Complete);
    EXPECT_EQ(L.Rows, ExampleRows);

    WriteTreeFile(Tree, L.Rows);
    EXPECT_EQ(Dir.Read("ztree.dat"), ExampleBytes);
    EXPECT_FALSE(Dir.Exists("ztree.dat.tmp"));
}

TEST_F(NTreeDataTest, FlagsComeFromTheDepthSequence)
{
    // Only top-level nodes: 00 on all but the last.
    EXPECT_EQ(EncodeTree({{0, "a", ""}, {0, "b", ""}, {0, "c", ""}}),
              Record(0, "a", "") + Record(0, "b", "") + Record(2, "c", ""));
    // A deep last branch closes several levels at once; its parent's sibling
    // comes after the whole subtree.
    EXPECT_EQ(EncodeTree({{0, "a", ""}, {1, "b", ""}, {2, "c", ""}, {1, "d", ""}, {2, "e", ""}, {3, "f", ""}, {0, "g", ""}}),
              Record(1, "a", "") + Record(1, "b", "") + Record(2, "c", "") + Record(3, "d", "") + Record(3, "e", "") +
                  Record(2, "f", "") + Record(2, "g", ""));
    EXPECT_EQ(EncodeTree({}), "");
}

// The reader trusts the flags, not the writer's habits.
TEST_F(NTreeDataTest, ReaderFollowsTheFlagsAndTheEndOfFile)
{
    // In the fourth case a and b open levels 1 and 2, c closes level 2, d and e stand at 1, and e
    // closes that level, so f is at 0. In the fifth, c ends the children of b, and b's own bit 1
    // then ends level 1 too, which puts d at 0. Odd flags are no error: each case counts as
    // complete, and the end of the file closes whatever is still open.
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<int> Depths;
    } Cases[] = {
        {"children flag on the last record", Record(0, "a", "") + Record(1, "b", ""), {0, 0}},
        {"last child without bit 1 closes at the end", Record(1, "a", "") + Record(0, "b", "") + Record(0, "c", ""), {0, 1, 1}},
        {"bit 1 on top level is not consulted", Record(2, "a", "") + Record(2, "b", "") + Record(0, "c", ""), {0, 0, 0}},
        {"bit 1 returns one level at a time",
         Record(1, "a", "") + Record(1, "b", "") + Record(2, "c", "") + Record(0, "d", "") + Record(2, "e", "") + Record(0, "f", ""),
         {0, 1, 2, 1, 1, 0}},
        {"a parent whose children closed, ends its own level by bit 1",
         Record(1, "a", "") + Record(3, "b", "") + Record(2, "c", "") + Record(0, "d", ""),
         {0, 1, 2, 0}},
        {"empty file", "", {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Dir.Write("ztree.dat", C.Bytes);
        const TTreeLoad L = ReadTreeFile(Tree);
        EXPECT_TRUE(L.Complete);
        std::vector<int> Depths;
        for (const TTreeRow& R : L.Rows)
            Depths.push_back(R.Depth);
        EXPECT_EQ(Depths, C.Depths);
    }
}

TEST_F(NTreeDataTest, FileCutShortAnywhereKeepsTheWholeRecordsBeforeIt)
{
    for (size_t Len = 0; Len < ExampleBytes.size(); ++Len) {
        SCOPED_TRACE(Len);
        Dir.Write("ztree.dat", ExampleBytes.substr(0, Len));
        const TTreeLoad L = ReadTreeFile(Tree);
        // Each example record takes 21 bytes. A cut at 50 leaves 50 / 21 = 2 whole rows and 8
        // spare bytes, so the load is incomplete. A cut at 42 looks just like a shorter tree and
        // reads as complete.
        const size_t Whole = Len / 21;
        EXPECT_EQ(L.Rows, std::vector<TTreeRow>(ExampleRows.begin(), ExampleRows.begin() + long(Whole)));
        EXPECT_EQ(L.Complete, Len % 21 == 0);
    }
}

TEST_F(NTreeDataTest, UnreadableFilesGiveNoRows)
{
    // A missing file is not complete, while an empty one is, so a caller can tell a failed read
    // from an empty tree.
    EXPECT_FALSE(ReadTreeFile(Tree).Complete);
    EXPECT_FALSE(Dir.Exists("ztree.dat")); // reading creates nothing

    Dir.Write("ztree.dat", ExampleBytes);
    {
        TNFile Holder; // another copy of the program has it open
        Holder.Open(Tree);
        const TTreeLoad L = ReadTreeFile(Tree);
        EXPECT_FALSE(L.Complete);
        EXPECT_TRUE(L.Rows.empty());
    }
    QDir().mkpath(QString::fromStdString(Dir.File("folder")));
    EXPECT_FALSE(ReadTreeFile(Dir.File("folder")).Complete);
}

TEST_F(NTreeDataTest, AnyValidTreeRoundTrips)
{
    // The fixed seed gives the same trees on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 Rng(20240611);
    for (size_t Count : {1, 2, 3, 5, 10, 50, 500}) {
        for (int Round = 0; Round < 20; ++Round) {
            const std::vector<TTreeRow> Rows = RandomTree(Rng, Count);
            WriteTreeFile(Tree, Rows);
            const TTreeLoad L = ReadTreeFile(Tree);
            ASSERT_TRUE(L.Complete);
            ASSERT_EQ(L.Rows, Rows) << Count << " nodes, round " << Round;
        }
    }
}

TEST_F(NTreeDataTest, OddBytesInCaptionsAndNamesSurvive)
{
    // The tree file keeps both strings as counted bytes: nothing is trimmed, decoded or dropped,
    // and the file-name rules are not applied here. The count 11 keeps the NUL inside the caption.
    const std::vector<TTreeRow> Rows = {
        {0, "Caf\xE9 & Th\xE9", "Caf\xE9 & Th\xE9.txt"},
        {1, "a/b:c*?\"<>|\\", "abc.txt"},
        {1, "", ""},
        {0, std::string("nul\0in\x01side", 11), "  spaced  .txt"},
        {0, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9.txt"},
    };
    WriteTreeFile(Tree, Rows);
    const TTreeLoad L = ReadTreeFile(Tree);
    EXPECT_TRUE(L.Complete);
    EXPECT_EQ(L.Rows, Rows);
}

// Deep nesting must not exhaust the stack, and a big tree must load fast.
TEST_F(NTreeDataTest, HundredThousandNodes)
{
    // Each node is the only child of the one before it, so the last one lies at depth 99999. Code
    // that called itself once per level would need as many stack frames.
    std::vector<TTreeRow> Chain;
    for (int I = 0; I < 100000; ++I)
        Chain.push_back({I, "c", "c.txt"});
    WriteTreeFile(Tree, Chain);
    TTreeLoad L = ReadTreeFile(Tree);
    EXPECT_TRUE(L.Complete);
    EXPECT_EQ(L.Rows, Chain);

    std::mt19937 Rng(7);
    const std::vector<TTreeRow> Wide = RandomTree(Rng, 100000);
    WriteTreeFile(Tree, Wide);
    const auto Start = std::chrono::steady_clock::now();
    L = ReadTreeFile(Tree);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    EXPECT_TRUE(L.Complete);
    EXPECT_EQ(L.Rows, Wide);
    RecordProperty("LoadSeconds", std::to_string(Seconds));
    EXPECT_LT(Seconds, 2.0); // catches quadratic work, even in a sanitizer build on a busy machine
}

TEST_F(NTreeDataTest, FailedWriteLeavesTheOldFileAndNoTemp)
{
    Dir.Write("ztree.dat", ExampleBytes);
    const std::vector<TTreeRow> Other = {{0, "x", "x.txt"}};

    // The temp cannot be created.
    QDir().mkpath(QString::fromStdString(Dir.File("ztree.dat.tmp")));
    // The folder at the temporary path makes the open fail. The old tree stays whole because the
    // writer does not touch it before the rename.
    EXPECT_THROW(WriteTreeFile(Tree, Other), ENFile);
    EXPECT_EQ(Dir.Read("ztree.dat"), ExampleBytes);
    QDir().rmdir(QString::fromStdString(Dir.File("ztree.dat.tmp")));

    // Another writer holds the temp: its file is left alone.
    Dir.Write("ztree.dat.tmp", "theirs");
    {
        TNFile Holder;
        Holder.Open(Tree + ".tmp");
        // A writer that cannot lock the temporary file must neither empty nor delete it, or it
        // would destroy the other writer's work.
        EXPECT_THROW(WriteTreeFile(Tree, Other), ENFile);
    }
    EXPECT_EQ(Dir.Read("ztree.dat.tmp"), "theirs");
    EXPECT_EQ(Dir.Read("ztree.dat"), ExampleBytes);

    // The rename fails: a folder stands at the tree's path.
    const std::string Blocked = Dir.File("blocked");
    QDir().mkpath(QString::fromStdString(Blocked + "/inside"));
    try {
        WriteTreeFile(Blocked, Other);
        ADD_FAILURE() << "no exception";
    } catch (const ENFile& E) {
        // rfind with position 0 tests only whether the text starts this way. The error number that
        // follows is not checked, as systems may differ in it.
        EXPECT_EQ(std::string(E.what()).rfind("NFile.Rename '" + Blocked + "' Error ", 0), 0u) << E.what();
    }
    EXPECT_FALSE(Dir.Exists("blocked.tmp"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Blocked)).isDir());
}

TEST(FileNameRule, BaseFromCaption)
{
    // The characters are dropped first, NUL among them. Only then is the rest tested for being
    // empty or for AUX, CON or PRN in upper or lower case, so "c.o.n" becomes "con" and then "New
    // Folder". The whole name has to match: "aux1" and " aux " stay, and so do "nul" and "com1",
    // which are not tested for.
    const struct {
        std::string Caption, Base;
    } Cases[] = {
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
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Caption);
        EXPECT_EQ(FileNameBase(C.Caption), C.Base);
    }
}

TEST(FileNameRule, FirstFreeName)
{
    TTempDir Dir;
    EXPECT_EQ(FreeFileName("Misc", Dir.Path(), nullptr), "Misc.txt");
    Dir.Write("Misc.txt", "");
    EXPECT_EQ(FreeFileName("Misc", Dir.Path(), nullptr), "Misc2.txt");
    Dir.Write("New Folder.txt", "");
    Dir.Write("New Folder2.txt", "");
    EXPECT_EQ(FreeFileName("New Folder", Dir.Path(), nullptr), "New Folder3.txt");
    QDir().mkpath(QString::fromStdString(Dir.File("Box.txt"))); // a folder takes the name too
    EXPECT_EQ(FreeFileName("Box", Dir.Path(), nullptr), "Box2.txt");
    // The function reports names that are taken although they are not on disk; with nullptr only
    // the disk counts. Misc.txt exists and the function claims 2 and 3, so 4 is the first free
    // number.
    EXPECT_EQ(FreeFileName("Misc", Dir.Path(), [](const std::string& N) { return N == "Misc2.txt" || N == "Misc3.txt"; }),
              "Misc4.txt");
    // The text folder need not exist yet.
    EXPECT_EQ(FreeFileName("Misc", Dir.File("none/"), nullptr), "Misc.txt");
}

TEST(FileNameRule, SafeNames)
{
    // Both slashes are refused, whatever the system's own separator is. Dots are refused only as
    // the whole names "." and "..", so "..." and "a..b" pass below.
    for (const char* Unsafe : {"", ".", "..", "/etc/passwd", "../x.txt", "a/b.txt", "a\\b.txt", "\\x", "dir/"}) {
        SCOPED_TRACE(Unsafe);
        EXPECT_FALSE(IsSafeFileName(Unsafe));
    }
    EXPECT_FALSE(IsSafeFileName(std::string("a\0b.txt", 7))); // the path would end at the NUL
    for (const char* Safe : {"a.txt", "...", ".hidden", "a..b", "New Folder2.txt", "Caf\xE9.txt", "x"}) {
        SCOPED_TRACE(Safe);
        EXPECT_TRUE(IsSafeFileName(Safe));
    }
}

TEST(FileNameRule, UnsafeNamesGetNamesFromTheirCaptions)
{
    TTempDir Dir;
    Dir.Write("Misc.txt", "");
    std::vector<TTreeRow> Rows = {
        {0, "Misc", "../../etc/passwd"},
        {1, "Keep", "Keep.txt"},
        {1, "Notes", "/abs/Notes.txt"},
        {0, "Notes", ""},
        {0, "Held", "Notes2.txt"},
        {0, "a:b", ".."},
        {0, "Sub", "Sub\\x.txt"},
    };
    // The result counts the renamed rows, here all but Keep and Held. Names that stay must be
    // known before new ones are given, because Held comes after the row that would otherwise take
    // Notes2.txt.
    EXPECT_EQ(MakeFileNamesSafe(Rows, Dir.Path()), 5);
    const std::vector<TTreeRow> Expected = {
        {0, "Misc", "Misc2.txt"},  // Misc.txt exists
        {1, "Keep", "Keep.txt"},
        {1, "Notes", "Notes.txt"},
        {0, "Notes", "Notes3.txt"}, // Notes.txt given above, Notes2.txt held by another row
        {0, "Held", "Notes2.txt"},
        {0, "a:b", "ab.txt"},
        {0, "Sub", "Sub.txt"},
    };
    EXPECT_EQ(Rows, Expected);
    // A second pass finds nothing left to rename, so repeating the call does not make the names
    // drift.
    EXPECT_EQ(MakeFileNamesSafe(Rows, Dir.Path()), 0);
}

} // namespace
