// Deleted notes go to the desktop's trash, from where a file manager can put
// them back: the test's own trash, in a data folder of its own.
#include "core/platform/FileSystem.h"
#include "core/platform/Trash.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdlib>
#include <filesystem>

namespace {

class TrashTest : public ::testing::Test {
protected:
    TempDir data, notebook;
    std::string oldDataHome;
    bool hadDataHome = false;

    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            hadDataHome = true;
            oldDataHome = old;
        }
        ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    }
    void TearDown() override
    {
        // Removed here: the scratch folders' own clean-up skips names that are not UTF-8.
        std::error_code ignored;
        std::filesystem::remove_all(data.path() + "Trash", ignored);
        std::filesystem::remove_all(notebook.path() + "a", ignored);
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    // The Path key of an information file, decoded to the bytes it names.
    std::string trashedFrom(const std::string& infoName)
    {
        const std::string info = data.read("Trash/info/" + infoName);
        const size_t at = info.find("\nPath=");
        if (info.rfind("[Trash Info]\n", 0) != 0 || at == std::string::npos
            || info.find("\nDeletionDate=") == std::string::npos)
            return {};
        const std::string encoded = info.substr(at + 6, info.find('\n', at + 6) - at - 6);
        return QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString();
    }
};

TEST_F(TrashTest, TrashedNotesCanBePutBackWhereTheyWere)
{
    // Two notes of one name (from two notebooks) and a name that is not UTF-8.
    notebook.write("a/Text Files/Note.txt", "first");
    notebook.write("b/Text Files/Note.txt", "second");
    notebook.write("a/Text Files/Caf\xE9 100%.txt", "caf\xE9");
    const std::string paths[] = {notebook.file("a/Text Files/Note.txt"), notebook.file("b/Text Files/Note.txt"),
                                 notebook.file("a/Text Files/Caf\xE9 100%.txt")};
    const char* const trashed[] = {"Note.txt", "Note.2.txt", "Caf\xE9 100%.txt"};
    const char* const bytes[] = {"first", "second", "caf\xE9"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(moveToTrash(paths[i]));
        EXPECT_FALSE(pathExists(paths[i]));
        EXPECT_EQ(data.read(std::string("Trash/files/") + trashed[i]), bytes[i]);
        EXPECT_EQ(trashedFrom(std::string(trashed[i]) + ".trashinfo"), paths[i]);
    }
    // Put back as a file manager does: to the path the information names.
    for (int i = 0; i < 3; ++i) {
        const std::string from = trashedFrom(std::string(trashed[i]) + ".trashinfo");
        ASSERT_EQ(replaceFile(data.file(std::string("Trash/files/") + trashed[i]), from), 0);
        EXPECT_EQ(notebook.read(from.substr(notebook.path().size())), bytes[i]);
    }
}

TEST_F(TrashTest, WithoutATrashNothingMoves)
{
    notebook.write("Note.txt", "kept");
    // The trash folder cannot be made: a file stands where it would go.
    data.write("Trash", "not a folder");
    EXPECT_FALSE(moveToTrash(notebook.file("Note.txt")));
    EXPECT_EQ(notebook.read("Note.txt"), "kept");
    EXPECT_FALSE(moveToTrash(notebook.file("missing.txt")));
    EXPECT_FALSE(moveToTrash("relative.txt"));
}

} // namespace
