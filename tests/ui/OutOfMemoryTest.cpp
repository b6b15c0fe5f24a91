// A note of 100 MB under a limit of the address space, in a process of its own
// (tests/memory/LowMemoryRun.cpp runs the real main window): the save streams
// the text, so it needs no copy of it and succeeds with little room left; when
// even that is not there, or a load or a command runs out, the program tells
// the user, keeps the text (in its file or a rescue file) and ends normally,
// never with the text lost.
#include "support/TempDir.h"

#include "core/storage/TreeFile.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString runner = QStringLiteral(QUILLET_LOW_MEMORY_RUN);

// 100 MB in lines of 10,000 characters, which a window loads in seconds.
std::string bigNote()
{
    std::string line;
    for (int i = 0; i < 9998; ++i)
        line += char('a' + i % 26);
    line += "\r\n";
    std::string note;
    note.reserve(100'000'000);
    while (note.size() + line.size() <= 100'000'000)
        note += line;
    return note;
}

struct LowMemoryRun {
    TempDir dir, state;
    QProcess p;
    QString out;

    // Starts the runner on a notebook of the big note A and the small note B,
    // the first of rows shown first, and waits for its end.
    bool run(const std::string& note, const char* mode, int headroomMb, const std::vector<TreeRow>& rows)
    {
        writeTreeFile(dir.file("ztree.dat"), rows);
        dir.write("Text Files/A.txt", note);
        dir.write("Text Files/B.txt", "small");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(state.path()));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(runner, {QString::fromStdString(dir.path()), QString::fromLatin1(mode), QString::number(headroomMb)});
        if (!p.waitForFinished(240000))
            return false;
        out = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    }
    // The rescue files written, by their contents.
    std::vector<std::string> rescued() const
    {
        std::vector<std::string> files;
        for (const QString& name : QDir(QString::fromStdString(state.file("Quillet"))).entryList({QStringLiteral("*.txt")}, QDir::Files))
            files.push_back(state.read("Quillet/" + name.toStdString()));
        return files;
    }
};

TEST(OutOfMemory, AHundredMegabyteNoteIsSavedOrRescuedUnderAnAddressSpaceLimit)
{
    const std::string note = bigNote();
    const std::string typed = note + "!";
    const std::vector<TreeRow> aFirst = {{0, "A", "A.txt"}, {0, "B", "B.txt"}};
    const struct {
        const char* name;
        const char* mode;
        int headroomMb;
        bool savedInPlace; // else saved in place or rescued
    } cases[] = {
        // The save streams the text from the editor: 64 MB more than the
        // window holds is plenty, where whole copies needed several hundred.
        {"save with room for a buffer", "save", 64, true},
        // No room at all: what is freed for the rescue still keeps the text.
        {"save with no room", "save", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LowMemoryRun run;
        ASSERT_TRUE(run.run(note, c.mode, c.headroomMb, aFirst));
        if (run.out.contains(QStringLiteral("unsupported")))
            GTEST_SKIP() << run.out.toStdString(); // the sanitizers' build: its shadow memory fills any limit
        EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("done"))) << run.out.toStdString();
        const bool inPlace = run.dir.read("Text Files/A.txt") == typed;
        const std::vector<std::string> rescued = run.rescued();
        const bool rescuedWhole = std::find(rescued.begin(), rescued.end(), typed) != rescued.end();
        if (c.savedInPlace) {
            EXPECT_TRUE(inPlace);
            EXPECT_TRUE(rescued.empty());
            EXPECT_FALSE(run.out.contains(QStringLiteral("box:"))) << run.out.toStdString();
        } else {
            EXPECT_TRUE(inPlace || rescuedWhole);
        }
        // Whatever failed was told: a rescue never happens unannounced.
        if (!rescued.empty()) {
            EXPECT_TRUE(run.out.contains(QStringLiteral("box: Quillet ran out of memory."))) << run.out.toStdString();
        }
    }
}

// A load that would not fit is refused before the editor is touched: the note
// shown before stays as it was, the big one stays in its file.
TEST(OutOfMemory, ANoteTooLargeForWhatIsLeftIsNotOpened)
{
    LowMemoryRun run;
    ASSERT_TRUE(run.run(bigNote(), "load", 300, {{0, "B", "B.txt"}, {0, "A", "A.txt"}}));
    if (run.out.contains(QStringLiteral("unsupported")))
        GTEST_SKIP() << run.out.toStdString();
    EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.p.exitCode(), 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("box: There was not enough memory to open ") + QString::fromStdString(run.dir.file("Text Files/A.txt")))) << run.out.toStdString();
    EXPECT_EQ(run.dir.read("Text Files/A.txt"), bigNote());
    EXPECT_EQ(run.dir.read("Text Files/B.txt"), "small");
    EXPECT_TRUE(run.rescued().empty());
}

// A command that runs out (a paste of another 100 MB) is caught where the event
// loop gets it: the note's text is rescued, the user told, and the program
// goes on and ends normally.
TEST(OutOfMemory, ACommandThatRunsOutRescuesTheNote)
{
    const std::string note = bigNote();
    LowMemoryRun run;
    ASSERT_TRUE(run.run(note, "paste", 64, {{0, "A", "A.txt"}, {0, "B", "B.txt"}}));
    if (run.out.contains(QStringLiteral("unsupported")))
        GTEST_SKIP() << run.out.toStdString();
    EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(run.out.contains(QStringLiteral("done"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("box: Quillet ran out of memory."))) << run.out.toStdString();
    const std::vector<std::string> rescued = run.rescued();
    ASSERT_EQ(rescued.size(), 1u);
    // The note as it stood then: its own text, and what the paste had put in.
    EXPECT_EQ(rescued[0].compare(0, note.size(), note), 0);
    EXPECT_EQ(rescued[0].find_first_not_of('p', note.size()), std::string::npos);
    // At the end it was saved as the editor held it.
    EXPECT_EQ(run.dir.read("Text Files/A.txt"), rescued[0]);
}

} // namespace
