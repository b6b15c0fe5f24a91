// The data locations: where the notebook is kept and where the help file is
// found, and the program folder as a Windows command line gives it.
#include "core/platform/FileSystem.h"
#include "core/storage/DataLocations.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

TEST(Paths, LocationsBesideTheProgram)
{
    // With one argument the notebook files lie beside the program. The folder is given with its
    // closing separator, and the file names follow it directly.
    const DataLocations l = locationsFor("/home/u/Quillet/");
    EXPECT_EQ(l.programDir, "/home/u/Quillet/");
    EXPECT_EQ(l.textFilesPath, "/home/u/Quillet/Text Files/");
    EXPECT_EQ(l.optionsPath, "/home/u/Quillet/zoptions.dat");
    EXPECT_EQ(l.treePath, "/home/u/Quillet/ztree.dat");
    EXPECT_EQ(l.helpPath, "/home/u/Quillet/Quillet.hlp");
    EXPECT_EQ(locationsFor("C:\\Apps\\Notes\\", '\\').textFilesPath, "C:\\Apps\\Notes\\Text Files\\");
    EXPECT_EQ(locationsFor("C:\\Apps\\Notes\\", '\\').treePath, "C:\\Apps\\Notes\\ztree.dat");
}

// Each row runs twice: once with the program in a user's folder and once with it in a system
// folder, where being writable or holding a notebook must not count.
TEST(Paths, TheNotebookFolderIsChosenFromTheProgramFolderTheEnvironmentAndTheCommandLine)
{
    // Doubles as a marker: in the expected column it stands for the program folder of the first
    // run, and it is the system folder of the second.
    const std::string bin = "/usr/bin/";
    const struct Case {
        const char* name;
        bool writable, holdsNotebook;
        // Unset, empty and relative are separate inputs with one result: all three fall back to
        // .local/share under the home folder.
        std::optional<std::string> dataHome;
        std::string home, named, expected;
    } cases[] = {
        {"writable program folder", true, false, "/d", "/home/u", "", bin},
        {"writable, with a notebook", true, true, std::nullopt, "/home/u", "", bin},
        {"read-only, holding a notebook", false, true, "/d", "/home/u", "", bin},
        {"installed", false, false, "/home/u/data", "/home/u", "", "/home/u/data/Quillet/"},
        {"data home with a trailing slash", false, false, "/home/u/data//", "/home/u", "", "/home/u/data/Quillet/"},
        {"data home unset", false, false, std::nullopt, "/home/u", "", "/home/u/.local/share/Quillet/"},
        {"data home empty", false, false, "", "/home/u/", "", "/home/u/.local/share/Quillet/"},
        {"data home relative", false, false, "data", "/home/u", "", "/home/u/.local/share/Quillet/"},
        {"no home at all", false, false, std::nullopt, "", "", ""},
        {"relative home", false, false, std::nullopt, "u", "", ""},
        {"named, absolute", true, true, "/d", "/home/u", "/srv/notes", "/srv/notes/"},
        {"named, relative", false, false, "/d", "/home/u", "notes/work", "/work/here/notes/work/"},
        {"named, with dots", false, false, "/d", "/home/u", "./a//./b/../c/", "/work/here/a/b/../c/"},
        {"named, the current folder", false, false, "/d", "/home/u", ".", "/work/here/"},
        {"named, bytes that are not UTF-8", false, false, "/d", "/home/u", "caf\xE9", "/work/here/caf\xE9/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last field is the current folder, against which a relative name is resolved:
        // ./a//./b/../c/ becomes /work/here/a/b/../c/. Single dots and doubled slashes go, but ..
        // stays, since removing it would name another folder if b were a link.
        const NotebookFacts facts{"/home/u/Quillet/", c.writable, c.holdsNotebook, c.dataHome, c.home, "/work/here/"};
        const std::string expected = c.expected == bin ? facts.programDir : c.expected;
        EXPECT_EQ(notebookFolder(facts, c.named), expected);
        // Installed in a system folder, the program never keeps a notebook
        // there, for root neither (who may write it), nor uses one left there.
        NotebookFacts installed = facts;
        installed.programDir = bin;
        installed.programDirIsSystem = true;
        // These rows must move to the data home: with /d the result is /d/Quillet/, with none set
        // it is /home/u/.local/share/Quillet/. The plain joining below works because the rows
        // concerned have no trailing slash.
        const bool besideTheProgram = c.expected == bin;
        if (besideTheProgram)
            EXPECT_EQ(notebookFolder(installed, c.named),
                      c.dataHome ? *c.dataHome + "/Quillet/" : c.home + "/.local/share/Quillet/");
        else
            EXPECT_EQ(notebookFolder(installed, c.named), c.expected);
    }
    EXPECT_TRUE(isSystemProgramFolder("/usr/bin/"));
    EXPECT_TRUE(isSystemProgramFolder("/usr/local/bin/"));
    EXPECT_FALSE(isSystemProgramFolder("/home/u/Quillet/"));
    TempDir prefix;
    // Only share/quillet is created; bin/ does not exist here, so the answer comes from the data
    // folder next to it.
    ASSERT_EQ(makeFolders(prefix.file("share/quillet")), 0);
    EXPECT_TRUE(isSystemProgramFolder(prefix.file("bin/")));
    // A relative folder cannot be placed without the current one.
    EXPECT_EQ(notebookFolder({bin, true, false, std::nullopt, "/home/u", ""}, "notes"), "");
}

// The stages build on one another: no help file, then only the installed one, then both. The
// installed file stays for the last stage, which thereby shows that the one beside the program
// wins.
TEST(Paths, TheHelpFileIsBesideTheProgramOrInTheInstalledDataFolder)
{
    TempDir prefix;
    const std::string bin = prefix.file("bin/"), installed = prefix.file("share/quillet/Quillet.hlp");
    ASSERT_EQ(makeFolders(bin), 0);
    // A string as second argument names the notebook folder; tree, text files and options move
    // there while programDir stays.
    const DataLocations missing = locationsFor(bin, std::string("/home/u/notes/"));
    EXPECT_EQ(missing.helpPath, bin + "Quillet.hlp"); // neither: the missing file is reported as before
    EXPECT_EQ(missing.treePath, "/home/u/notes/ztree.dat");
    EXPECT_EQ(missing.textFilesPath, "/home/u/notes/Text Files/");
    EXPECT_EQ(missing.optionsPath, "/home/u/notes/zoptions.dat");
    EXPECT_EQ(missing.programDir, bin);
    EXPECT_EQ(missing.notebookDir, "/home/u/notes/");

    prefix.write("share/quillet/Quillet.hlp", "help");
    EXPECT_EQ(locationsFor(bin, std::string("/n/")).helpPath, installed);
    prefix.write("bin/Quillet.hlp", "help");
    EXPECT_EQ(locationsFor(bin, std::string("/n/")).helpPath, bin + "Quillet.hlp");
}

TEST(Paths, NotebookFoldersAreCreatedWithTheirParentsPrivateToTheUser)
{
    TempDir dir;
    const std::string deep = dir.file("a/b/c/");
    EXPECT_EQ(makeFolders(deep), 0);
    struct stat st {};
    ASSERT_EQ(::stat(deep.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask leaves only the permission bits, dropping the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(makeFolders(deep), 0); // already there
    EXPECT_EQ(makeFolders(dir.file("a/b/c")), 0);

    dir.write("file", "x");
    // A plain file in the way is an error, unlike a folder already there, whether it is the last
    // part of the path or an earlier one.
    EXPECT_EQ(makeFolders(dir.file("file")), ENOTDIR);
    EXPECT_EQ(makeFolders(dir.file("file/sub/")), ENOTDIR);
    EXPECT_FALSE(dir.exists("file/sub"));
}

TEST(Paths, ProgramDirFromCommandLine)
{
    // The line is cut at the first .exe, then after the last backslash: C:\old.exe.d\notes.exe
    // becomes C:\old and so C:\. With no .exe the whole line is searched, arguments included.
    // Every expected folder ends in a backslash, even the one for an empty line.
    const struct {
        std::string commandLine, programDir;
    } cases[] = {
        {R"(C:\Apps\Notes\notes.exe)", R"(C:\Apps\Notes\)"},
        {R"("D:\My Notes\NOTES.EXE" startmin)", R"(D:\My Notes\)"}, // case ignored; quote and argument cut together
        {R"(C:\notes.exe)", R"(C:\)"},                              // a root keeps one backslash
        {R"("C:\Apps\notes" startmin)", R"(C:\Apps\)"},              // no ".exe": nothing is cut
        {R"("C:\Apps\notes" D:\x)", R"(C:\Apps\notes" D:\)"},        // then an argument may decide the folder
        {R"(C:\old.exe.d\notes.exe)", R"(C:\)"},                    // the first ".exe" counts
        {R"("C:\Apps\notes")", R"(C:\Apps\)"},                      // closing quote without ".exe"
        {R"(C:notes.exe)", R"(C:\)"},
        {R"(\\server\share\notes.exe -x)", R"(\\server\share\)"},
        {R"(\\notes.exe)", R"(\\)"},                                // a backslash after a backslash is kept
        {"notes.exe", "\\"},
        {"", "\\"},
        {"\"", "\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(programDirFromCommandLine(c.commandLine), c.programDir);
    }
}

} // namespace
