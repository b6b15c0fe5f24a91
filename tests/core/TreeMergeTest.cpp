// Merging the tree Quillet holds with the tree another program put on disk,
// against the tree as last read or written. Trees are written as outlines:
// "A(B C) D" is A with the children B and C, then D; every node's file is its
// name + ".txt", and "B=Bee" is the node of B.txt with the caption Bee.
#include "core/tree/TreeMerge.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

std::vector<TreeRow> outline(const std::string& text)
{
    std::vector<TreeRow> rows;
    int depth = 0;
    std::string token;
    const auto flush = [&] {
        if (token.empty())
            return;
        const size_t eq = token.find('=');
        const std::string name = token.substr(0, eq);
        rows.push_back({depth, eq == std::string::npos ? name : token.substr(eq + 1), name + ".txt"});
        token.clear();
    };
    for (const char c : text) {
        if (c == ' ' || c == '(' || c == ')') {
            flush();
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        } else {
            token += c;
        }
    }
    flush();
    return rows;
}

std::string outlineOf(const std::vector<TreeRow>& rows)
{
    std::string out;
    int depth = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TreeRow& r = rows[i];
        for (; depth > r.depth; --depth)
            out += ')';
        if (r.depth > depth) {
            out += '(';
            depth = r.depth;
        } else if (i > 0) {
            out += ' ';
        }
        const std::string name = r.fileName.substr(0, r.fileName.size() - 4);
        out += r.caption == name ? name : name + "=" + r.caption;
    }
    for (; depth > 0; --depth)
        out += ')';
    return out;
}

struct MergeCase {
    const char* name;
    const char* base;
    const char* ours;
    const char* theirs;
    const char* files; // note files that exist, blank-separated names
    const char* merged;
    const char* keptForFile;
    bool additionsNeedFiles = false;
};

const MergeCase mergeCases[] = {
    {"AdditionsOfBothSidesStayWhereEachPutThem", "A B", "A B C", "A D B", "", "A D B C", ""},
    {"AdditionsUnderOneParentKeepTheirOrder", "A", "A(X Y)", "A(P Q)", "", "A(P Q X Y)", ""},
    {"ARemovalByThemOfAnUnchangedNodeHolds", "A B C", "A B C", "A C", "", "A C", ""},
    {"ARemovalHereOfANodeTheyLeftAloneHolds", "A(B) C", "A C", "A(B) C", "", "A C", ""},
    {"ARemovedNodeWhoseFileIsStillThereStays", "A B", "A B", "A", "A B", "A B", "B.txt"},
    {"AMoveOnOneSideIsFollowed", "A(B) C", "A(B) C", "A C(B)", "", "A C(B)", ""},
    {"AReorderOnOneSideIsFollowed", "A B C D", "A B C D", "D A B C", "", "D A B C", ""},
    {"ARenameOnOneSideIsFollowed", "A B", "A B", "A B=Bee", "", "A B=Bee", ""},
    {"AMoveThereAndARenameHereBothHold", "A(B) C", "A(B=Bee) C", "A C(B)", "", "A C(B=Bee)", ""},
    {"WhenBothMovedOneNodeOursWins", "A(B) C D", "A C(B) D", "A C D(B)", "", "A C(B) D", ""},
    {"WhenBothRenamedOneNodeOursWins", "A B", "A B=Ours", "A B=Theirs", "", "A B=Ours", ""},
    {"ANodeRemovedThereButMovedHereStays", "A(B) C", "A C(B)", "A C", "", "A C(B)", ""},
    {"ANodeRemovedHereButRenamedThereStays", "A B", "A", "A B=Bee", "", "A B=Bee", ""},
    {"AParentRemovedThereKeepsAChildAddedHere", "A B", "A B(N)", "A", "", "A B(N)", ""},
    {"TwoMovesThatWouldMakeALoopFollowOurs", "A B", "A(B)", "B(A)", "", "A(B)", ""},
    {"WithoutACommonPastBothTreesAreJoined", "", "A B", "B C", "", "A B C", ""},
    {"RemovedOnBothSidesButItsFileIsThere", "A B", "A", "A", "B", "A B", "B.txt"},
    {"NothingChangedHereGivesTheirTreeAsItIs", "A B(C) D", "A B(C) D", "D B A(C) E", "", "D B A(C) E", ""},
    {"NodesSharingAFileNameAreBothKept", "", "A A", "A A", "", "A A", ""},
    // A conflict copy's nodes without a file come back only to hold one that has one.
    {"ACopysNodesWithoutFilesStayOut", "", "A Renamed", "A Renamee X(Y)", "A Renamed Y", "A X(Y) Renamed", "", true},
    {"ANoteRenamedHereComesNotBackFromAnUnrelatedTree", "A R2", "A R2", "A R1 X", "A R2 X", "A X R2", "R2.txt", true},
};

class TreeMergeTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(TreeMergeTable, Merges)
{
    const MergeCase& c = GetParam();
    std::set<std::string> files;
    std::istringstream names(c.files);
    for (std::string n; names >> n;)
        files.insert(n + ".txt");
    const TreeMergeResult r = mergeTrees(outline(c.base), outline(c.ours), outline(c.theirs),
                                         [&](const std::string& f) { return files.count(f) > 0; },
                                         c.additionsNeedFiles ? std::function<bool(const std::string&)>(
                                             [](const std::string&) { return true; })
                                                              : nullptr);
    EXPECT_EQ(outlineOf(r.rows), c.merged);
    std::string kept;
    for (const std::string& f : r.keptForFile)
        kept += (kept.empty() ? "" : " ") + f;
    EXPECT_EQ(kept, c.keptForFile);
    // The result is a tree again: each depth at most one below the row before.
    for (size_t i = 0; i < r.rows.size(); ++i)
        EXPECT_LE(r.rows[i].depth, i == 0 ? 0 : r.rows[i - 1].depth + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeMergeTable, ::testing::ValuesIn(mergeCases),
                         [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// Merging goes without recursion and stays near linear: a chain of 100,000
// levels, and 100,000 siblings that the other side reversed.
TEST(TreeMerge, DeepAndWideTreesMergeQuickly)
{
    std::vector<TreeRow> chain, wide, reversed;
    for (int i = 0; i < 100000; ++i) {
        chain.push_back({i, "N", "N" + std::to_string(i) + ".txt"});
        wide.push_back({0, "W", "W" + std::to_string(i) + ".txt"});
    }
    reversed.assign(wide.rbegin(), wide.rend());
    const auto noFiles = [](const std::string&) { return false; };
    std::vector<TreeRow> grown = chain;
    grown.push_back({100000, "New", "New.txt"});
    EXPECT_EQ(mergeTrees(chain, grown, chain, noFiles).rows, grown);
    std::vector<TreeRow> added = wide;
    added.push_back({0, "Mine", "Mine.txt"});
    std::vector<TreeRow> expected = reversed;
    expected.push_back({0, "Mine", "Mine.txt"});
    EXPECT_EQ(mergeTrees(wide, added, reversed, noFiles).rows, expected);
}

} // namespace
