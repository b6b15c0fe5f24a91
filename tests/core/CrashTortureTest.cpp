// A save killed at any moment leaves the tree and the note each whole, old or
// new. A writer process saves both over and over with the real storage code;
// the test kills it with SIGKILL at random moments and loads what is left.
#include "core/platform/FileSystem.h"
#include "core/storage/NoteFile.h"
#include "core/storage/TreeFile.h"
#include "support/TempDir.h"
#include "torture/TortureContent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The writer, started with its output on a pipe.
class Writer {
public:
    Writer(const std::string& folder, int first, bool rename = false)
    {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        const std::string firstArg = std::to_string(first);
        char renameArg[] = "rename";
        char* argv[] = {const_cast<char*>(QUILLET_TORTURE_WRITER), const_cast<char*>(folder.c_str()),
                        const_cast<char*>(firstArg.c_str()), rename ? renameArg : nullptr, nullptr};
        if (::posix_spawn(&m_pid, QUILLET_TORTURE_WRITER, &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        m_out = pipe[0];
    }
    ~Writer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out != -1)
            ::close(m_out);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // True once the writer has said it is about to start saving.
    bool waitReady()
    {
        pollfd p{m_out, POLLIN, 0};
        char c = 0;
        return m_pid > 0 && ::poll(&p, 1, 20000) == 1 && ::read(m_out, &c, 1) == 1 && c == 'R';
    }
    // Kills the writer; returns the number of tree and note pairs it completed,
    // or -1 when it had already ended by itself.
    int kill()
    {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        int done = 0;
        char buf[256];
        for (ssize_t n; (n = ::read(m_out, buf, sizeof buf)) > 0;)
            done += int(n);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? done : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

TEST(CrashTorture, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    constexpr int wantedKills = 250, neededKills = 200;
    constexpr auto timeLimit = std::chrono::seconds(60);
    TempDir dir;
    const std::string tree = dir.file("ztree.dat"), textFiles = dir.file("Text Files/");
    const std::string note = textFiles + tortureNoteName;
    const std::vector<TreeRow> trees[2] = {tortureTree(0), tortureTree(1)};
    const std::string notes[2] = {tortureNote(0), tortureNote(1)};
    ASSERT_NE(trees[0], trees[1]);
    ASSERT_NE(notes[0].size(), notes[1].size());
    writeTreeFile(tree, trees[0]);
    writeNoteFile(note, notes[0]);

    const unsigned seed = std::random_device{}();
    RecordProperty("Seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Long enough for a few pairs of saves, so kills land in every part of them.
    std::uniform_int_distribution<int> delayUs(0, 40000);

    int kills = 0, pairs = 0, changes = 0, treeCut = 0, noteCut = 0, treeTemps = 0, noteTemps = 0;
    int lastTree = 0, lastNote = 0;
    const auto start = Clock::now();
    while (kills < wantedKills && Clock::now() - start < timeLimit) {
        Writer w(dir.path(), int(rng() % 2));
        ASSERT_TRUE(w.waitReady()) << "the writer did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        const int done = w.kill();
        ASSERT_GE(done, 0) << "the writer ended by itself after kill " << kills;
        ++kills;
        pairs += done;

        // A temporary file left beside a file means the kill cut a save short.
        // Each has a fresh name of its own, and stays.
        int hidden = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            hidden += e.path().filename().string().rfind(".quillet-", 0) == 0;
        treeCut += hidden > treeTemps;
        treeTemps = hidden;
        int temps = 0;
        for (const auto& e : std::filesystem::directory_iterator(textFiles))
            temps += e.path().filename() != tortureNoteName;
        noteCut += temps > noteTemps;
        noteTemps = temps;

        // Each file loads whole, as one of the two contents.
        const TreeLoad l = readTreeFile(tree);
        ASSERT_TRUE(l.complete) << "after kill " << kills;
        const int treeIs = l.rows == trees[0] ? 0 : l.rows == trees[1] ? 1 : -1;
        ASSERT_NE(treeIs, -1) << "the tree is neither the old nor the new one after kill " << kills;
        std::string bytes;
        ASSERT_EQ(readWholeFile(note, bytes), 0) << "after kill " << kills;
        const int noteIs = bytes == notes[0] ? 0 : bytes == notes[1] ? 1 : -1;
        ASSERT_NE(noteIs, -1) << "the note is neither the old nor the new one after kill " << kills << " ("
                              << bytes.size() << " bytes)";
        NoteText loaded;
        ASSERT_TRUE(readNoteFile(note, loaded));
        changes += (treeIs != lastTree) + (noteIs != lastNote);
        lastTree = treeIs;
        lastNote = noteIs;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    RecordProperty("Kills", kills);
    RecordProperty("TreeSavesCut", treeCut);
    RecordProperty("NoteSavesCut", noteCut);
    std::printf("[ torture  ] %d kills in %.1f s: %d cut a tree save short, %d a note save; %d pairs of saves "
                "completed, %d changes of content seen\n",
                kills, seconds, treeCut, noteCut, pairs, changes);
    EXPECT_GE(kills, neededKills) << "too slow: " << kills << " kills in " << seconds << " s";
    // Proof that the kills hit saves in progress and that saves went through.
    EXPECT_GT(treeCut, 0);
    EXPECT_GT(noteCut, 0);
    EXPECT_GT(changes, 0);

    // What the kills left behind does not stop the next saves and loads.
    writeTreeFile(tree, trees[1 - lastTree]);
    writeNoteFile(note, notes[1 - lastNote]);
    EXPECT_EQ(readTreeFile(tree).rows, trees[1 - lastTree]);
    std::string bytes;
    EXPECT_EQ(readWholeFile(note, bytes), 0);
    EXPECT_EQ(bytes, notes[1 - lastNote]);
}

// A note renamed as the caption edit does it: its new name is linked before
// the tree names it and the old name goes only after. Killed at any moment,
// the tree names a file that holds the text.
TEST(CrashTorture, ARenameKilledAtAnyMomentLeavesTheTextReachableFromTheTree)
{
    constexpr int wantedKills = 80, neededKills = 50;
    constexpr auto timeLimit = std::chrono::seconds(20);
    TempDir dir;
    const std::string tree = dir.file("ztree.dat"), textFiles = dir.file("Text Files/");
    const std::vector<TreeRow> trees[2] = {tortureRenameTree(0), tortureRenameTree(1)};
    writeTreeFile(tree, trees[0]);
    writeNoteFile(textFiles + tortureRenameNames[0], tortureNote(0));

    const unsigned seed = std::random_device{}();
    RecordProperty("Seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 30000);

    int kills = 0, renames = 0, bothNames = 0, changes = 0, last = 0;
    const auto start = Clock::now();
    while (kills < wantedKills && Clock::now() - start < timeLimit) {
        Writer w(dir.path(), 0, true);
        ASSERT_TRUE(w.waitReady()) << "the writer did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        const int done = w.kill();
        ASSERT_GE(done, 0) << "the writer ended by itself after kill " << kills;
        ++kills;
        renames += done;

        const TreeLoad l = readTreeFile(tree);
        ASSERT_TRUE(l.complete) << "after kill " << kills;
        const int treeIs = l.rows == trees[0] ? 0 : l.rows == trees[1] ? 1 : -1;
        ASSERT_NE(treeIs, -1) << "after kill " << kills;
        std::string bytes;
        ASSERT_EQ(readWholeFile(textFiles + tortureRenameNames[treeIs], bytes), 0) << "after kill " << kills;
        ASSERT_EQ(bytes, tortureNote(0)) << "after kill " << kills;
        bothNames += pathExists(textFiles + tortureRenameNames[0]) && pathExists(textFiles + tortureRenameNames[1]);
        changes += treeIs != last;
        last = treeIs;
    }
    std::printf("[ torture  ] %d kills: %d renames completed, %d left both names, %d changes of name seen\n", kills,
                renames, bothNames, changes);
    EXPECT_GE(kills, neededKills);
    // Proof that kills fell between the steps and that renames went through.
    EXPECT_GT(bothNames, 0);
    EXPECT_GT(changes, 0);
}

} // namespace
