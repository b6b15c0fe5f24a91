// The data locations, and the program folder as a Windows command line gives it.
#include "core/storage/DataLocations.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, LocationsBesideTheProgram)
{
    const DataLocations l = locationsFor("/home/u/Quillet/");
    EXPECT_EQ(l.programDir, "/home/u/Quillet/");
    EXPECT_EQ(l.textFilesPath, "/home/u/Quillet/Text Files/");
    EXPECT_EQ(l.optionsPath, "/home/u/Quillet/zoptions.dat");
    EXPECT_EQ(l.treePath, "/home/u/Quillet/ztree.dat");
    EXPECT_EQ(l.helpPath, "/home/u/Quillet/Quillet.hlp");
    EXPECT_EQ(locationsFor("C:\\Apps\\Notes\\", '\\').textFilesPath, "C:\\Apps\\Notes\\Text Files\\");
    EXPECT_EQ(locationsFor("C:\\Apps\\Notes\\", '\\').treePath, "C:\\Apps\\Notes\\ztree.dat");
}

TEST(Paths, ProgramDirFromCommandLine)
{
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
