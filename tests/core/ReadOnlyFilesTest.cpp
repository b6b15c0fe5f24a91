// Files the program must not replace: marked read-only (which holds even for
// root), owned by another user, or locked by another program. Saves report
// them and leave every byte; loads still read what they may.
#include "core/platform/FileSystem.h"
#include "core/platform/Trash.h"
#include "core/storage/DataLocations.h"
#include "core/storage/NoteFile.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobodyId = 65534; // nobody and nogroup on Debian

// Runs body in a child process that has dropped root for nobody, and returns
// what it returned (or -1 when root could not be dropped, or it crashed).
int asNobody(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyId, nobodyId, nobodyId) != 0
            || ::setresuid(nobodyId, nobodyId, nobodyId) != 0)
            ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    if (child == -1 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

class ReadOnlyFiles : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    std::string note = l.textFilesPath + "Note.txt";

    void SetUp() override
    {
        dir.write("ztree.dat", encodeTree({{0, "Note", "Note.txt"}}));
        dir.write("zoptions.dat", encodeOptions(Options()));
        dir.write("Text Files/Note.txt", "kept\r\n");
    }
};

TEST_F(ReadOnlyFiles, AReadOnlyNoteIsReportedAndKept)
{
    ASSERT_EQ(::chmod(note.c_str(), 0444), 0);
    try {
        writeNoteFile(note, "changed\r\n");
        ADD_FAILURE() << "no exception";
    } catch (const NoteFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + note);
    }
    EXPECT_EQ(dir.read("Text Files/Note.txt"), "kept\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(note.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);

    // A read-only tree makes the notebook read-only, its folder too.
    EXPECT_EQ(notebookReadOnlyReason(l, 0), "");
    ASSERT_EQ(::chmod(l.treePath.c_str(), 0444), 0);
    EXPECT_EQ(notebookReadOnlyReason(l, 0), "The tree file " + l.treePath + " is read-only or belongs to another user."
                                                "\n\nQuillet opens this notebook read-only: nothing in it is changed or saved.");
    EXPECT_THROW(writeTreeFile(l.treePath, {}), RecordFileError);
    EXPECT_EQ(readTreeFile(l.treePath).rows.size(), 1u);
    ASSERT_EQ(::chmod(l.treePath.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    EXPECT_NE(notebookReadOnlyReason(l, 0).find("The folder " + dir.path() + " is read-only"), std::string::npos);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    EXPECT_NE(notebookReadOnlyReason(l, EWOULDBLOCK).find(" is in use by another program."), std::string::npos);
}

TEST_F(ReadOnlyFiles, NothingIsWrittenWhileWritesAreRefused)
{
    refuseWrites(true);
    EXPECT_THROW(writeNoteFile(l.textFilesPath + "New/Other.txt", "x"), NoteFileError);
    EXPECT_THROW(writeTreeFile(l.treePath, {}), RecordFileError);
    EXPECT_TRUE(saveOptions(l.optionsPath, Options()).has_value());
    EXPECT_FALSE(removeFile(note));
    // A new note, a renamed one (a link, or a copy) and one sent to the trash.
    const auto none = [](const std::string&) { return false; };
    EXPECT_THROW(writeNewNoteFile(l.textFilesPath, "Fresh", "x", none), NoteFileError);
    for (const bool copy : {false, true})
        EXPECT_THROW(renameNoteFile(l.textFilesPath, "Note.txt", "Renamed.txt", copy, false, [] {}), NoteFileError);
    EXPECT_NE(moveToTrash(note).outcome, TrashOutcome::Trashed);
    refuseWrites(false);
    EXPECT_FALSE(dir.exists("Text Files/New"));
    EXPECT_EQ(dir.read("Text Files/Note.txt"), "kept\r\n");
    EXPECT_EQ(readTreeFile(l.treePath).rows.size(), 1u);
    EXPECT_FALSE(dir.exists("Text Files/Fresh.txt"));
    EXPECT_FALSE(dir.exists("Text Files/Renamed.txt"));
    EXPECT_FALSE(pathExists(homeTrashPath() + "/files/Note.txt"));
}

// Files of another user, and a notebook folder of another user, seen by an
// ordinary user: they are read where they may be, never replaced.
TEST_F(ReadOnlyFiles, FilesOfAnotherUserAreReadAndNeverReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the tests do not run as root, so they cannot give files to another user";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(dir.path().c_str(), nobodyId, nobodyId), 0);
    ASSERT_EQ(::chown(l.textFilesPath.c_str(), nobodyId, nobodyId), 0);
    const std::string tree = dir.read("ztree.dat"), options = dir.read("zoptions.dat");
    const int r = asNobody([&] {
        int failures = 0;
        // Tree, options and note stay root's: readable, not writable.
        const TreeLoad load = readTreeFile(l.treePath);
        failures += !load.complete || load.rows.size() != 1;
        failures += notebookReadOnlyReason(l, load.openError).find("belongs to another user") == std::string::npos;
        Options o;
        failures += !loadOptions(l.optionsPath, o, {});
        failures += !saveOptions(l.optionsPath, Options()).has_value();
        try {
            writeNoteFile(note, "changed\r\n");
            ++failures;
        } catch (const NoteFileError& e) {
            failures += std::string(e.what()) != "Cannot create file " + note;
        }
        failures += backUpTreeFile(l.treePath).has_value(); // the backup is the user's own new file
        try {
            writeTreeFile(l.treePath, {});
            ++failures;
        } catch (const RecordFileError&) {
        }
        return failures;
    });
    ASSERT_NE(r, -1) << "root could not be dropped";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dir.read("ztree.dat"), tree);
    EXPECT_EQ(dir.read("ztree.dat.bak"), tree);
    EXPECT_EQ(dir.read("zoptions.dat"), options);
    EXPECT_EQ(dir.read("Text Files/Note.txt"), "kept\r\n");

    // A tree this user cannot even read makes the notebook read-only too.
    ASSERT_EQ(::chmod(l.treePath.c_str(), 0600), 0);
    EXPECT_EQ(asNobody([&] {
                  const TreeLoad load = readTreeFile(l.treePath);
                  return load.openError == EACCES && load.rows.empty()
                                 && notebookReadOnlyReason(l, load.openError).find("cannot be read") != std::string::npos
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(dir.read("ztree.dat"), tree);
}

TEST_F(ReadOnlyFiles, ALockedFileIsNotReplaced)
{
    const int held = ::open(note.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_NE(held, -1);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_THROW(writeNoteFile(note, "changed\r\n"), NoteFileError);
    ::close(held);
    EXPECT_EQ(dir.read("Text Files/Note.txt"), "kept\r\n");
    writeNoteFile(note, "changed\r\n");
    EXPECT_EQ(dir.read("Text Files/Note.txt"), "changed\r\n");
}

} // namespace
