// The data locations, and the program folder as a Windows command line gives it.
#include "app/NPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, LocationsBesideTheProgram)
{
    const TDataLocations L = LocationsFor("/home/u/Quillet/");
    EXPECT_EQ(L.ProgramDir, "/home/u/Quillet/");
    EXPECT_EQ(L.TextFilesPath, "/home/u/Quillet/Text Files/");
    EXPECT_EQ(L.OptionsPath, "/home/u/Quillet/zoptions.dat");
    EXPECT_EQ(L.TreePath, "/home/u/Quillet/ztree.dat");
    EXPECT_EQ(L.HelpPath, "/home/u/Quillet/Quillet.hlp");
    EXPECT_EQ(LocationsFor("C:\\Apps\\Notes\\", '\\').TextFilesPath, "C:\\Apps\\Notes\\Text Files\\");
    EXPECT_EQ(LocationsFor("C:\\Apps\\Notes\\", '\\').TreePath, "C:\\Apps\\Notes\\ztree.dat");
}

TEST(Paths, ProgramDirFromCommandLine)
{
    const struct {
        std::string CommandLine, ProgramDir;
    } Cases[] = {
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
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.CommandLine);
        EXPECT_EQ(ProgramDirFromCommandLine(C.CommandLine), C.ProgramDir);
    }
}

} // namespace
