// Files in a notebook that no tree names: the note files a node should be
// found for, and the tree file's conflict copies a sync tool leaves.
#include "core/storage/FoundFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

TEST(FoundFiles, NoteFilesNoNodeNamesAreFoundAndNothingElse)
{
    TempDir dir;
    const std::string text = dir.file("Text Files/");
    // Conflict copies of notes count as notes here, unlike the tree file's copies below. The lone
    // byte \xE9 is not valid UTF-8, so that name must come back byte for byte.
    for (const char* name : {"Named.txt", "Restored.txt", "Note.sync-conflict-20261215-101010-ABCDEFG.txt",
                             "Note (conflicted copy 2026-12-15).txt", "UPPER.TXT", ".hidden.txt", "Report.pdf",
                             ".quillet-Ab12Cd", "Caf\xE9.txt"})
        dir.write(std::string("Text Files/") + name, "x");
    // Both names end in .txt and neither is claimed by the callback, so only their file type can
    // keep them out.
    ASSERT_EQ(::mkdir((text + "Folder.txt").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((text + "Named.txt").c_str(), (text + "Link.txt").c_str()), 0);

    const Names found = unnamedNoteFiles(text, [](const std::string& n) { return n == "Named.txt"; });
    // The order is checked too: bytes ascending, so "Note (" with its space (0x20) comes before
    // "Note." (0x2E).
    EXPECT_EQ(found, (Names{"Caf\xE9.txt", "Note (conflicted copy 2026-12-15).txt",
                            "Note.sync-conflict-20261215-101010-ABCDEFG.txt", "Restored.txt", "UPPER.TXT"}));
    EXPECT_EQ(foundNoteCaption("Restored.txt"), "Restored");
    EXPECT_EQ(foundNoteCaption("UPPER.TXT"), "UPPER");
    // The callback claims no name, so the empty result comes from the absent folder alone.
    EXPECT_TRUE(unnamedNoteFiles(dir.file("missing/"), [](const std::string&) { return false; }).empty());
}

TEST(FoundFiles, TheTreeFilesConflictCopiesAreFound)
{
    TempDir dir;
    // "ztree (copy).dat" has no conflict wording, and the last name lies in a subfolder; neither
    // may be listed.
    for (const char* name : {"ztree.dat", "ztree.dat.bak", "zoptions.dat", "ztree.sync-conflict-20261215-101010-ABCDEFG.dat",
                             "ztree (conflicted copy 2026-12-15).dat", "ztree (Bob's conflicted copy 2026-12-15).dat",
                             "ztree (copy).dat", "Text Files/ztree.sync-conflict-1.dat"})
        dir.write(name, "x");
    EXPECT_EQ(treeConflictCopies(dir.path()),
              (Names{"ztree (Bob's conflicted copy 2026-12-15).dat", "ztree (conflicted copy 2026-12-15).dat",
                     "ztree.sync-conflict-20261215-101010-ABCDEFG.dat"}));
}

} // namespace
