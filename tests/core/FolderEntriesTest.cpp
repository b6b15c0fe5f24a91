// Many entries of one folder asked about through the open folder: the same
// answers as pathExists and readWholeFile by path, with the names read at
// once or not, and a folder that is not there.
#include "core/platform/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

TEST(FolderEntries, AnswerAsThePathWouldWhetherTheNamesWereReadOrNot)
{
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "names read at once" : "each looked for");
        TempDir dir;
        dir.write("notes/a.txt", "alpha");
        dir.write("notes/gone.txt", "soon gone");
        ASSERT_EQ(::symlink("nowhere", dir.file("notes/dangling.txt").c_str()), 0);
        FolderEntries notes(dir.file("notes/"));
        if (listed)
            notes.expectLookups(100);
        removeFile(dir.file("notes/gone.txt"));
        for (const char* name : {"a.txt", "dangling.txt", "missing.txt", "gone.txt", "A.txt"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(notes.entryExists(name), pathExists(dir.file("notes/") + name));
            std::string viaFolder, viaPath;
            EXPECT_EQ(notes.readFile(name, viaFolder), readWholeFile(dir.file("notes/") + name, viaPath));
            EXPECT_EQ(viaFolder, viaPath);
        }
    }
    TempDir dir;
    FolderEntries none(dir.file("no such folder/"));
    none.expectLookups(10);
    std::string bytes = "left over";
    EXPECT_FALSE(none.entryExists("a.txt"));
    EXPECT_EQ(none.readFile("a.txt", bytes), ENOENT);
    EXPECT_TRUE(bytes.empty());
}
