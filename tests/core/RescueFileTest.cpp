// Rescue files: where a note's text goes when a close that may not be refused
// cannot save it, and the record that tells the next start of its notebook.
#include "support/TempDir.h"

#include "core/storage/RescueFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(RescueFile, FolderFollowsTheStateHomeElseHome)
{
    const ScopedEnv home("HOME", "/home/u");
    {
        const ScopedEnv state("XDG_STATE_HOME", "/var/state");
        EXPECT_EQ(rescueFolder(), "/var/state/Quillet/");
    }
    for (const char* ignored : {"", "relative/state"}) {
        const ScopedEnv state("XDG_STATE_HOME", ignored);
        EXPECT_EQ(rescueFolder(), "/home/u/.local/state/Quillet/");
    }
    const ScopedEnv state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(rescueFolder(), "/home/u/.local/state/Quillet/");
    const ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(rescueFolder(), "");
    EXPECT_THROW(rescueNoteText("/n/", "a.txt", "x", 0), RescueFileError);
}

TEST(RescueFile, TextIsKeptWholeAndEachRescueIsToldOnceToItsNotebook)
{
    TempDir state;
    const ScopedEnv env("XDG_STATE_HOME", (state.path() + "deeper/state").c_str());
    const std::string notebook = "/home/u/My Notes/", sameName = "/elsewhere/My Notes/";
    const std::string text = std::string("typed\r\nline \xE9\0end", 16);

    // Two rescues of one note in the same second get two files.
    const std::time_t when = 1700000000;
    const std::string first = rescueNoteText(notebook, "ToDo.txt", text, when);
    const std::string second = rescueNoteText(notebook, "ToDo.txt", "again", when);
    const std::string other = rescueNoteText(sameName, "Misc.txt", "other", when);
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second, other}) {
        EXPECT_EQ(path.rfind(state.path() + "deeper/state/Quillet/My Notes-", 0), 0u) << path;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u); // a note may be private
    }
    EXPECT_NE(first.find("_ToDo_"), std::string::npos);
    EXPECT_NE(other.find("_Misc_"), std::string::npos);
    EXPECT_EQ(state.read("deeper/state/Quillet/" + first.substr(first.find_last_of('/') + 1)), text);

    // A rescue file the user already removed is not told.
    std::remove(second.c_str());
    EXPECT_EQ(takeRescueNotices(notebook), std::vector<std::string>{first});
    EXPECT_TRUE(takeRescueNotices(notebook).empty());
    EXPECT_EQ(takeRescueNotices(sameName), std::vector<std::string>{other});
}

// A notebook is known by its folder, whichever name it was opened by (a
// link, another spelling), as the single-instance guard knows it.
TEST(RescueFile, EveryNameOfTheNotebookFolderIsToldItsRescues)
{
    TempDir state, place;
    const ScopedEnv env("XDG_STATE_HOME", state.path().c_str());
    ASSERT_EQ(::mkdir(place.file("nb").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(place.file("nb").c_str(), place.file("link").c_str()), 0);
    const std::string note = rescueNoteText(place.file("link/"), "ToDo.txt", "text", 1700000000);
    const std::string tree = rescueTree(place.file("link/"), "tree bytes", 1700000000);
    EXPECT_FALSE(isRescuedTree(note));
    EXPECT_TRUE(isRescuedTree(tree));
    EXPECT_EQ(takeRescueNotices(place.path() + "./nb//"), (std::vector<std::string>{note, tree}));
    EXPECT_TRUE(takeRescueNotices(place.file("nb/")).empty());
}

TEST(RescueFile, NamesStayOneFileInTheFolder)
{
    TempDir state;
    const ScopedEnv env("XDG_STATE_HOME", state.path().c_str());
    const std::string path = rescueNoteText("/n/\nbook/", std::string(400, 'x') + "/..\n.txt", "t", 0);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    EXPECT_EQ(path.substr(0, path.size() - name.size()), state.path() + "Quillet/");
    EXPECT_LT(name.size(), 256u);
    EXPECT_EQ(name.find('\n'), std::string::npos);
    EXPECT_EQ(takeRescueNotices("/n/\nbook/"), std::vector<std::string>{path});
}

TEST(RescueFile, AFolderThatCannotBeMadeIsAnError)
{
    TempDir state;
    state.write("Quillet", "a file where the folder belongs");
    const ScopedEnv env("XDG_STATE_HOME", state.path().c_str());
    EXPECT_THROW(rescueNoteText("/n/", "a.txt", "x", 0), RescueFileError);
    EXPECT_TRUE(takeRescueNotices("/n/").empty());
}

} // namespace
