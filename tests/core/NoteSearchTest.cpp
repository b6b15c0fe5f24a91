// The all-notes walk over note files without a window: the order, the notes'
// decoding, notes that cannot be read, and the time budget between events.
// That the in-memory match gives the editor's positions is shown beside the
// editor, in tests/ui/FindTest.cpp.
#include "support/TempDir.h"

#include "core/find/NoteSearch.h"
#include "core/storage/NoteFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Notes {
    TempDir dir;
    std::vector<std::string> paths;
    NoteFileWalk walk(int start, const char* t, FindOptions options = {}) const
    {
        return NoteFileWalk(
            int(paths.size()), [this](int i) { return paths[size_t(i)]; }, start, QString::fromUtf8(t), options);
    }
    // One note per text, named by its index; nullptr leaves the file missing.
    explicit Notes(const std::vector<const char*>& texts)
    {
        for (size_t i = 0; i < texts.size(); ++i) {
            paths.push_back(dir.file("Text Files/" + std::to_string(i) + ".txt"));
            if (texts[i])
                dir.write("Text Files/" + std::to_string(i) + ".txt", texts[i]);
        }
    }
};

TEST(NoteFileWalk, SearchesTheFollowingNotesInTreeOrderAndStopsAtTheFirstMatch)
{
    struct Case {
        const char* name;
        std::vector<const char*> notes;
        int start;
        const char* t;
        NoteFileWalk::State state;
        int index;
        qsizetype position;
    };
    using S = NoteFileWalk::State;
    const Case cases[] = {
        {"the next note with a match, not an earlier one", {"needle", "x", "y", "a needle"}, 1, "needle", S::Found, 3, 2},
        {"wrapping from the last note to the first", {"hay needle", "needle", "hay"}, 1, "needle", S::Found, 0, 4},
        {"the starting note's own file is not read", {"x", "needle", "y"}, 1, "needle", S::BackAtStart, -1, -1},
        {"a tree of one node reads nothing", {"needle"}, 0, "needle", S::BackAtStart, -1, -1},
        {"a missing file is an empty note", {"x", nullptr, "needle"}, 0, "needle", S::Found, 2, 0},
        {"CR LF ends a line as a load reads it", {"x", "a\r\nb\r\nneedle"}, 0, "needle", S::Found, 1, 4},
        {"a line end splits a word", {"x", "nee\r\ndle"}, 0, "needle", S::BackAtStart, -1, -1},
        {"Windows-1252, letter case folded", {"x", "na\xefve caf\xe9"}, 0, "CAF\xc3\x89", S::Found, 1, 6},
        {"whole words", {"x", "needles needle"}, 0, "needle", S::Found, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes notes(c.notes);
        FindOptions options;
        options.wholeWords = std::string(c.name) == "whole words";
        NoteFileWalk walk = notes.walk(c.start, c.t, options);
        EXPECT_EQ(walk.run(10000), c.state);
        EXPECT_EQ(walk.foundIndex(), c.index);
        EXPECT_EQ(walk.foundPosition(), c.position);
        EXPECT_TRUE(walk.unreadable().empty());
        EXPECT_EQ(walk.run(10000), c.state); // an ended walk stays ended
    }
}

// Notes of plain ASCII are searched in their bytes; any other byte sends the
// note through the decoding a load does. Either way the walk finds what the
// decoded text holds, where the in-memory match finds it.
TEST(NoteFileWalk, TheBytesOfAPlainNoteGiveWhatItsDecodedTextGives)
{
    struct Case {
        const char* name;
        const char* note;
        size_t size; // 0: up to the first NUL
        const char* t;
        bool matchCase, wholeWords;
        qsizetype position;
    };
    const Case cases[] = {
        {"letter case folded", "a NEEDLE", 0, "needLE", false, false, 2},
        {"letter case kept", "a NEEDLE needle", 0, "needle", true, false, 9},
        {"no match in either case", "a NEEDLE", 0, "needle", true, false, -1},
        {"CR LF counts as one line end", "x\r\ny\r\nneedle", 0, "needle", false, false, 4},
        {"a lone CR ends a line too", "x\rneedle", 0, "needle", false, false, 2},
        {"no match across a line end", "nee\r\ndle", 0, "needle", false, false, -1},
        {"a NUL byte is a character", "a\0needle", 8, "needle", false, false, 2},
        {"a text longer than the note", "need", 0, "needle", false, false, -1},
        {"at the very end", "hay needle", 0, "needle", false, false, 4},
        {"whole words skip a part of a word", "needles needle", 0, "needle", false, true, 8},
        {"whole words with none whole", "needles", 0, "needle", false, true, -1},
        {"no wildcards", "a[b]c", 0, "[B]", false, false, 1},
        {"the KELVIN SIGN folds to k", "\xE2\x84\xAA only", 0, "k", false, false, 0},
        {"the KELVIN SIGN searched for finds k", "kilo", 0, "\xE2\x84\xAA", false, false, 0},
        {"the KELVIN SIGN is no k with match case", "\xE2\x84\xAA only", 0, "k", true, false, -1},
        {"a no-break space is a blank", "a\xC2\xA0" "b", 0, "a b", false, false, 0},
        {"Windows-1252", "caf\xe9 CAFE", 0, "cafe", false, false, 5},
        {"UTF-16", "\xFF\xFEn\0e\0e\0d\0l\0e\0", 14, "needle", false, false, 1},
        {"an empty text finds nothing", "needle", 0, "", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string bytes = c.size ? std::string(c.note, c.size) : std::string(c.note);
        dir.write("Text Files/0.txt", "start");
        dir.write("Text Files/1.txt", bytes);
        const std::vector<std::string> paths{dir.file("Text Files/0.txt"), dir.file("Text Files/1.txt")};
        FindOptions options;
        options.matchCase = c.matchCase;
        options.wholeWords = c.wholeWords;
        const QString t = QString::fromUtf8(c.t);
        NoteFileWalk walk(2, [&](int i) { return paths[size_t(i)]; }, 0, t, options);
        walk.run(10000);
        EXPECT_EQ(walk.foundIndex(), c.position < 0 ? -1 : 1);
        EXPECT_EQ(walk.foundPosition(), c.position);
        NoteText note;
        readNoteFile(paths[1], note);
        EXPECT_EQ(findInText(note.text, 0, t, options), c.position); // what a load and the editor's rules give
    }
}

TEST(NoteFileWalk, ANoteThatCannotBeReadIsPassedOverAndRemembered)
{
    Notes notes({"x", nullptr, "needle"});
    // A folder where note 1's file should be: no read can succeed, also as root.
    ASSERT_EQ(::mkdir(notes.paths[1].c_str(), 0700), 0);
    NoteFileWalk walk = notes.walk(0, "needle");
    EXPECT_EQ(walk.run(10000), NoteFileWalk::State::Found);
    EXPECT_EQ(walk.foundIndex(), 2);
    EXPECT_EQ(walk.unreadable(), std::vector<std::string>{"Cannot open file " + notes.paths[1]});
}

TEST(NoteFileWalk, WithNoTimeLeftEachRunReadsOneNote)
{
    Notes notes({"x", "a", "b", "needle"});
    NoteFileWalk walk = notes.walk(0, "needle");
    EXPECT_EQ(walk.run(0), NoteFileWalk::State::Searching);
    EXPECT_EQ(walk.run(0), NoteFileWalk::State::Searching);
    EXPECT_EQ(walk.run(0), NoteFileWalk::State::Found);
    EXPECT_EQ(walk.foundIndex(), 3);
}

} // namespace
