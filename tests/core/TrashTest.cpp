// Deleted notes go to the desktop's trash, from where a file manager can put
// them back: the test's own trash, in a data folder of its own.
#include "core/platform/FileSystem.h"
#include "core/platform/Trash.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobodyUid = 65534;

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
        ASSERT_EQ(moveToTrash(paths[i]).outcome, TrashOutcome::Trashed);
        EXPECT_FALSE(pathExists(paths[i]));
        EXPECT_EQ(data.read(std::string("Trash/files/") + trashed[i]), bytes[i]);
        EXPECT_EQ(trashedFrom(std::string(trashed[i]) + ".trashinfo"), paths[i]);
    }
    // The information files name each path in its own bytes, percent-encoded
    // as the trash rules want it: the blank, "%" and the byte E9 encoded, "/" not.
    const std::string folder = notebook.path();
    ASSERT_EQ(folder.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/"),
              std::string::npos)
        << "a scratch folder whose name needs encoding: " << folder;
    EXPECT_NE(data.read("Trash/info/Caf\xE9 100%.txt.trashinfo")
                  .find("\nPath=" + folder + "a/Text%20Files/Caf%E9%20100%25.txt\n"),
              std::string::npos)
        << data.read("Trash/info/Caf\xE9 100%.txt.trashinfo");
    EXPECT_NE(data.read("Trash/info/Note.2.txt.trashinfo").find("\nPath=" + folder + "b/Text%20Files/Note.txt\n"),
              std::string::npos);
    // Put back as a file manager does: to the path the information names.
    for (int i = 0; i < 3; ++i) {
        const std::string from = trashedFrom(std::string(trashed[i]) + ".trashinfo");
        ASSERT_EQ(replaceFile(data.file(std::string("Trash/files/") + trashed[i]), from), 0);
        EXPECT_EQ(notebook.read(from.substr(notebook.path().size())), bytes[i]);
    }
}

// Told the files to come, the mover claims their names ahead, some at a time.
// What it moves lands as a single move would land it, a name taken in the
// trash meanwhile is never overwritten, and nothing it claimed for a file that
// was passed by or never moved stays in the trash.
TEST_F(TrashTest, AMoverToldTheFilesToComeLeavesTheTrashAsSingleMovesWould)
{
    constexpr size_t count = TrashMover::ClaimedAhead + 20;
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = "Text Files/N" + std::to_string(i) + ".txt";
        notebook.write(name, std::to_string(i));
        paths.push_back(notebook.file(name));
    }
    const auto entries = [&](const std::string& folder) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(data.file(folder)))
            names.insert(e.path().filename().string());
        return names;
    };
    std::set<std::string> moved;
    {
        TrashMover mover;
        mover.expect(paths);
        ASSERT_EQ(mover.move(paths[0]).outcome, TrashOutcome::Trashed);
        moved.insert("N0.txt");
        // The names of the files that come next are claimed already.
        EXPECT_EQ(entries("Trash/info").size(), TrashMover::ClaimedAhead);
        EXPECT_EQ(entries("Trash/files"), moved);
        // Another program takes a claimed name meanwhile: it is kept, and the
        // note takes the next free name.
        data.write("Trash/files/N1.txt", "someone else's");
        ASSERT_EQ(mover.move(paths[1]).outcome, TrashOutcome::Trashed);
        EXPECT_EQ(data.read("Trash/files/N1.txt"), "someone else's");
        EXPECT_EQ(data.read("Trash/files/N1.2.txt"), "1");
        EXPECT_EQ(trashedFrom("N1.2.txt.trashinfo"), paths[1]);
        moved.insert({"N1.txt", "N1.2.txt"});
        // Files 2 to 9 are passed by (their nodes stay); the rest move, beyond
        // the first claims too, except the last five.
        for (size_t i = 10; i + 5 < count; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(mover.move(paths[i]).outcome, TrashOutcome::Trashed);
            const std::string name = "N" + std::to_string(i) + ".txt";
            EXPECT_EQ(trashedFrom(name + ".trashinfo"), paths[i]);
            moved.insert(name);
        }
        // The names claimed for the files passed by went back as they were passed.
        for (size_t i = 2; i < 10; ++i)
            EXPECT_FALSE(data.exists("Trash/info/N" + std::to_string(i) + ".txt.trashinfo")) << i;
        // A file passed by can still be moved, the ordinary way.
        ASSERT_EQ(mover.move(paths[5]).outcome, TrashOutcome::Trashed);
        moved.insert("N5.txt");
        EXPECT_EQ(trashedFrom("N5.txt.trashinfo"), paths[5]);
    }
    EXPECT_EQ(entries("Trash/files"), moved);
    std::set<std::string> described;
    for (const std::string& name : entries("Trash/info"))
        described.insert(name.substr(0, name.size() - std::string(".trashinfo").size()));
    moved.erase("N1.txt"); // the other program's file, which has no information file of ours
    EXPECT_EQ(described, moved);
    for (size_t i = 0; i < count; ++i) {
        const bool gone = i < 2 || i == 5 || (i >= 10 && i + 5 < count);
        EXPECT_EQ(pathExists(paths[i]), !gone) << i;
    }
}

// A trash that is not a folder of this user's own (a file, or a link to
// somewhere else) is not used: nothing moves and nothing is written there.
TEST_F(TrashTest, WithoutATrashOfItsOwnNothingMoves)
{
    TempDir elsewhere;
    ::mkdir(elsewhere.file("files").c_str(), 0700);
    ::mkdir(elsewhere.file("info").c_str(), 0700);
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a file", [&] { data.write("Trash", "not a folder"); }},
        {"a link", [&] { ::symlink(elsewhere.path().c_str(), data.file("Trash").c_str()); }},
        {"files/ a link",
         [&] {
             ::mkdir(data.file("Trash").c_str(), 0700);
             ::symlink(elsewhere.file("files").c_str(), data.file("Trash/files").c_str());
         }},
        {"info/ a link",
         [&] {
             ::mkdir(data.file("Trash").c_str(), 0700);
             ::symlink(elsewhere.file("info").c_str(), data.file("Trash/info").c_str());
         }},
    };
    notebook.write("Note.txt", "kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        std::filesystem::remove_all(data.file("Trash"), ignored);
        c.make();
        const TrashResult r = moveToTrash(notebook.file("Note.txt"));
        EXPECT_EQ(r.outcome, TrashOutcome::NoTrash);
        EXPECT_EQ(notebook.read("Note.txt"), "kept");
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.file("files")));
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.file("info")));
    }
    EXPECT_NE(moveToTrash(notebook.file("missing.txt")).outcome, TrashOutcome::Trashed);
    EXPECT_NE(moveToTrash("relative.txt").outcome, TrashOutcome::Trashed);
}

// A notebook on another file system than the data folder (a tmpfs, /dev/shm
// here, which needs no mount of the test's own): the note goes to that file
// system's own trash at its top, and the information file names it relative
// to that top. Skipped only where the machine has no such second file system,
// which CI does not allow.
TEST_F(TrashTest, ANoteOnAnotherFileSystemGoesToTheTrashAtItsTop)
{
    struct stat shm {}, home {};
    ::mkdir(data.file("Trash").c_str(), 0700);
    if (::stat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode) || ::access("/dev/shm", W_OK) != 0
        || ::stat(data.file("Trash").c_str(), &home) != 0 || shm.st_dev == home.st_dev
        || mountPointOf("/dev/shm") != "/dev/shm")
        GTEST_SKIP() << "no writable second file system at /dev/shm";
    char scratch[] = "/dev/shm/quillet-trash-XXXXXX";
    ASSERT_TRUE(::mkdtemp(scratch));
    const std::string folder = scratch, name = folder.substr(std::string("/dev/shm/").size());
    const std::string note = folder + "/Text Files/Caf\xE9 100%.txt";
    makeFoldersOf(note);
    ASSERT_EQ(writeNewFile(note, "on the other disk"), 0);
    const std::string trash = "/dev/shm/.Trash-" + std::to_string(::geteuid());
    const bool trashWasThere = pathExists(trash);

    const TrashResult r = moveToTrash(note);
    EXPECT_EQ(r.outcome, TrashOutcome::Trashed);
    EXPECT_EQ(r.trash, trash);
    EXPECT_FALSE(pathExists(note));
    const std::string trashedName = "Caf\xE9 100%.txt";
    std::string bytes, info;
    EXPECT_EQ(readWholeFile(trash + "/files/" + trashedName, bytes), 0);
    EXPECT_EQ(bytes, "on the other disk");
    EXPECT_EQ(readWholeFile(trash + "/info/" + trashedName + ".trashinfo", info), 0);
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + name + "/Text%20Files/Caf%E9%20100%25.txt\nDeletionDate=", 0), 0u)
        << info;
    // Nothing went to the home trash, and nothing was deleted for good.
    EXPECT_TRUE(!pathExists(data.file("Trash/files")) || std::filesystem::is_empty(data.file("Trash/files")));

    // The machine's /dev/shm is left as it was.
    ::unlink((trash + "/files/" + trashedName).c_str());
    ::unlink((trash + "/info/" + trashedName + ".trashinfo").c_str());
    if (!trashWasThere) {
        ::rmdir((trash + "/files").c_str());
        ::rmdir((trash + "/info").c_str());
        ::rmdir(trash.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Where each file goes, on file systems of the test's own: tmpfs and bind
// mounts made in a mount namespace of a child process, which takes them all
// away when it ends. Runs where the system allows such a namespace (root).
struct PlaceCase {
    const char* name;
    enum Layout { OtherFileSystem, BindMount, PlainFolder } layout;
    bool topWritable;    // the other file system's top may be written by everyone
    bool sharedTrash;    // it holds a sticky ".Trash" for all users
    bool throughLink;    // the notebook is reached through a link
    bool asNobody;       // the delete runs as nobody, not as root
    bool textWritable;   // the notes folder may be written
    const char* trash;   // where the file must land, relative to the scratch folder; "" nowhere
    const char* shownAs; // the Path its information file records ("*" for the absolute path)
    TrashOutcome outcome;
};

const PlaceCase placeCases[] = {
    {"OtherFileSystemUsesItsTopsTrash", PlaceCase::OtherFileSystem, true, false, false, false, true,
     "mnt/.Trash-0", "nb/Text Files/Note.txt", TrashOutcome::Trashed},
    {"ASharedStickyTrashIsUsedFirst", PlaceCase::OtherFileSystem, true, true, false, false, true, "mnt/.Trash/0",
     "nb/Text Files/Note.txt", TrashOutcome::Trashed},
    {"AnUnwritableTopSendsACopyHome", PlaceCase::OtherFileSystem, false, false, false, true, true, "data/Trash", "*",
     TrashOutcome::Trashed},
    {"ABindMountOfTheHomeFileSystemCopiesHome", PlaceCase::BindMount, false, false, false, false, true, "data/Trash",
     "*", TrashOutcome::Trashed},
    {"ALinkedPathUsesTheRealTop", PlaceCase::OtherFileSystem, true, false, true, false, true, "mnt/.Trash-0",
     "nb/Text Files/Note.txt", TrashOutcome::Trashed},
    {"AFolderThatCannotBeWrittenKeepsItsFile", PlaceCase::PlainFolder, false, false, false, true, false, "", "",
     TrashOutcome::CannotRemove},
};

bool mountNamespaceAvailable()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs one case in this (child) process; every mismatch is told on stderr.
int placeCaseInChild(const PlaceCase& c, const std::string& root)
{
    int failures = 0;
    const auto check = [&](bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "%s: %s\n", c.name, what.c_str());
            ++failures;
        }
    };
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return 90;
    const uid_t user = c.asNobody ? nobodyUid : 0;
    ::chmod(root.c_str(), 0755);
    ::mkdir((root + "data").c_str(), 0700);
    ::chown((root + "data").c_str(), user, user);
    std::string nb = root + "mnt/nb";
    ::mkdir((root + "mnt").c_str(), 0755);
    if (c.layout == PlaceCase::OtherFileSystem) {
        const std::string options = c.topWritable ? "mode=1777" : "mode=0755";
        if (::mount("none", (root + "mnt").c_str(), "tmpfs", 0, options.c_str()) != 0)
            return 91;
        if (c.sharedTrash)
            ::mkdir((root + "mnt/.Trash").c_str(), 01777), ::chmod((root + "mnt/.Trash").c_str(), 01777);
    } else if (c.layout == PlaceCase::BindMount) {
        ::mkdir((root + "real").c_str(), 0755);
        if (::mount((root + "real").c_str(), (root + "mnt").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return 92;
    }
    ::mkdir(nb.c_str(), 0755);
    ::mkdir((nb + "/Text Files").c_str(), c.textWritable ? 0755 : 0555);
    const std::string real = nb + "/Text Files/Note.txt";
    if (FILE* f = std::fopen(real.c_str(), "w")) {
        std::fputs("the note", f);
        std::fclose(f);
    }
    for (const std::string& p : {nb, nb + "/Text Files", real})
        ::chown(p.c_str(), user, user);
    std::string given = real;
    if (c.throughLink) {
        ::symlink(nb.c_str(), (root + "link").c_str());
        given = root + "link/Text Files/Note.txt";
    }
    ::setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
    if (c.asNobody && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0
                       || ::setresuid(user, user, user) != 0))
        return 93;

    const TrashResult r = moveToTrash(given);
    check(r.outcome == c.outcome, "outcome " + std::to_string(int(r.outcome)) + ", error " + std::to_string(r.error));
    const std::string trash = c.trash;
    if (c.outcome == TrashOutcome::Trashed) {
        check(r.trash == root + trash, "trash " + r.trash);
        check(!pathExists(real), "the note is still there");
        std::string bytes, info;
        readWholeFile(root + trash + "/files/Note.txt", bytes);
        readWholeFile(root + trash + "/info/Note.txt.trashinfo", info);
        check(bytes == "the note", "trashed bytes '" + bytes + "'");
        const std::string shown = std::string(c.shownAs) == "*" ? real : c.shownAs;
        const QByteArray encoded = QByteArray::fromStdString(shown).toPercentEncoding("/");
        check(info.find("\nPath=" + encoded.toStdString() + "\n") != std::string::npos, "info " + info);
    } else {
        check(pathExists(real), "the note is gone");
    }
    // Nothing lands in a trash inside the notebook.
    check(!pathExists(nb + "/.Trash-0") && !pathExists(nb + "/.Trash-" + std::to_string(nobodyUid)),
          "a trash inside the notebook");
    return failures == 0 ? 0 : 1;
}

class TrashPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(TrashPlaces, FilesLandInTheRightTrash)
{
    if (!mountNamespaceAvailable())
        GTEST_SKIP() << "no mount namespace can be made here (needs root)";
    TempDir root;
    const PlaceCase c = GetParam();
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(placeCaseInChild(c, root.path()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the case's lines above";
    std::error_code ignored;
    std::filesystem::permissions(root.file("mnt/nb/Text Files"), std::filesystem::perms::owner_all, ignored);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrashPlaces, ::testing::ValuesIn(placeCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

} // namespace
