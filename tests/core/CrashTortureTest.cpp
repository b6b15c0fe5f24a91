// A save killed at any moment leaves the tree and the note each whole, old or
// new. A writer process saves both over and over with the real storage code;
// the test kills it with SIGKILL at random moments and loads what is left.
#include "platform/NFileSys.h"
#include "storage/NNoteText.h"
#include "storage/NTreeData.h"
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
class TWriter {
public:
    TWriter(const std::string& Folder, int First)
    {
        int Pipe[2];
        if (::pipe2(Pipe, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
        const std::string FirstArg = std::to_string(First);
        char* Argv[] = {const_cast<char*>(QUILLET_TORTURE_WRITER), const_cast<char*>(Folder.c_str()),
                        const_cast<char*>(FirstArg.c_str()), nullptr};
        if (::posix_spawn(&Pid, QUILLET_TORTURE_WRITER, &Actions, nullptr, Argv, environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&Actions);
        ::close(Pipe[1]);
        Out = Pipe[0];
    }
    ~TWriter()
    {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        if (Out != -1)
            ::close(Out);
    }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    // True once the writer has said it is about to start saving.
    bool WaitReady()
    {
        pollfd P{Out, POLLIN, 0};
        char C = 0;
        return Pid > 0 && ::poll(&P, 1, 20000) == 1 && ::read(Out, &C, 1) == 1 && C == 'R';
    }
    // Kills the writer; returns the number of tree and note pairs it completed,
    // or -1 when it had already ended by itself.
    int Kill()
    {
        ::kill(Pid, SIGKILL);
        int Status = 0;
        ::waitpid(Pid, &Status, 0);
        Pid = -1;
        int Done = 0;
        char Buf[256];
        for (ssize_t N; (N = ::read(Out, Buf, sizeof Buf)) > 0;)
            Done += int(N);
        return WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL ? Done : -1;
    }

private:
    pid_t Pid = -1;
    int Out = -1;
};

TEST(CrashTorture, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    constexpr int WantedKills = 250, NeededKills = 200;
    constexpr auto TimeLimit = std::chrono::seconds(60);
    TTempDir Dir;
    const std::string Tree = Dir.File("ztree.dat"), TextFiles = Dir.File("Text Files/");
    const std::string Note = TextFiles + TortureNoteName;
    const std::vector<TTreeRow> Trees[2] = {TortureTree(0), TortureTree(1)};
    const std::string Notes[2] = {TortureNote(0), TortureNote(1)};
    ASSERT_NE(Trees[0], Trees[1]);
    ASSERT_NE(Notes[0].size(), Notes[1].size());
    WriteTreeFile(Tree, Trees[0]);
    WriteNoteFile(Note, Notes[0]);

    const unsigned Seed = std::random_device{}();
    RecordProperty("Seed", std::to_string(Seed));
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 Rng(Seed);
    // Long enough for a few pairs of saves, so kills land in every part of them.
    std::uniform_int_distribution<int> DelayUs(0, 40000);

    int Kills = 0, Pairs = 0, Changes = 0, TreeCut = 0, NoteCut = 0, NoteTemps = 0;
    int LastTree = 0, LastNote = 0;
    const auto Start = Clock::now();
    while (Kills < WantedKills && Clock::now() - Start < TimeLimit) {
        TWriter W(Dir.Path(), int(Rng() % 2));
        ASSERT_TRUE(W.WaitReady()) << "the writer did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(DelayUs(Rng)));
        const int Done = W.Kill();
        ASSERT_GE(Done, 0) << "the writer ended by itself after kill " << Kills;
        ++Kills;
        Pairs += Done;

        // A temporary file left beside a file means the kill cut a save short.
        // The tree's has one name and goes at the next save; the notes' have
        // names of their own and stay.
        TreeCut += PathExists(Tree + ".tmp");
        int Temps = 0;
        for (const auto& E : std::filesystem::directory_iterator(TextFiles))
            Temps += E.path().filename() != TortureNoteName;
        NoteCut += Temps > NoteTemps;
        NoteTemps = Temps;

        // Each file loads whole, as one of the two contents.
        const TTreeLoad L = ReadTreeFile(Tree);
        ASSERT_TRUE(L.Complete) << "after kill " << Kills;
        const int TreeIs = L.Rows == Trees[0] ? 0 : L.Rows == Trees[1] ? 1 : -1;
        ASSERT_NE(TreeIs, -1) << "the tree is neither the old nor the new one after kill " << Kills;
        std::string Bytes;
        ASSERT_EQ(ReadWholeFile(Note, Bytes), 0) << "after kill " << Kills;
        const int NoteIs = Bytes == Notes[0] ? 0 : Bytes == Notes[1] ? 1 : -1;
        ASSERT_NE(NoteIs, -1) << "the note is neither the old nor the new one after kill " << Kills << " ("
                              << Bytes.size() << " bytes)";
        TNoteText Loaded;
        ASSERT_TRUE(ReadNoteFile(Note, Loaded));
        Changes += (TreeIs != LastTree) + (NoteIs != LastNote);
        LastTree = TreeIs;
        LastNote = NoteIs;
    }
    const double Seconds = std::chrono::duration<double>(Clock::now() - Start).count();
    RecordProperty("Kills", Kills);
    RecordProperty("TreeSavesCut", TreeCut);
    RecordProperty("NoteSavesCut", NoteCut);
    std::printf("[ torture  ] %d kills in %.1f s: %d cut a tree save short, %d a note save; %d pairs of saves "
                "completed, %d changes of content seen\n",
                Kills, Seconds, TreeCut, NoteCut, Pairs, Changes);
    EXPECT_GE(Kills, NeededKills) << "too slow: " << Kills << " kills in " << Seconds << " s";
    // Proof that the kills hit saves in progress and that saves went through.
    EXPECT_GT(TreeCut, 0);
    EXPECT_GT(NoteCut, 0);
    EXPECT_GT(Changes, 0);

    // What the kills left behind does not stop the next saves and loads.
    WriteTreeFile(Tree, Trees[1 - LastTree]);
    WriteNoteFile(Note, Notes[1 - LastNote]);
    EXPECT_EQ(ReadTreeFile(Tree).Rows, Trees[1 - LastTree]);
    std::string Bytes;
    EXPECT_EQ(ReadWholeFile(Note, Bytes), 0);
    EXPECT_EQ(Bytes, Notes[1 - LastNote]);
    EXPECT_FALSE(PathExists(Tree + ".tmp"));
}

} // namespace
