// The program's own options, taken out of the command line before the rest
// goes on to Qt and to the main window.
#include "core/startup/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Each row is parsed once and compared field by field. Options are taken out wherever they stand,
// up to a lone --, which is itself dropped: startmin -- --help --x leaves startmin, --help and --x
// as plain arguments.
TEST(CommandLineOptions, OurOptionsAreTakenOutAndTheRestKeepsItsOrder)
{
    const struct Case {
        const char* name;
        Args args;
        bool help, version;
        // Not given is nullopt, which keeps it distinct from a folder; an empty folder is an error
        // and not a value.
        std::optional<std::string> notebook;
        Args rest;
        std::string error;
    } cases[] = {
        {"nothing", {}, false, false, std::nullopt, {}, ""},
        {"startmin", {"startmin"}, false, false, std::nullopt, {"startmin"}, ""},
        {"notebook, then startmin", {"--notebook", "D", "startmin"}, false, false, "D", {"startmin"}, ""},
        {"notebook with =", {"x", "--notebook=/a b/c"}, false, false, "/a b/c", {"x"}, ""},
        {"a folder named like an option", {"--notebook", "--help"}, false, false, "--help", {}, ""},
        {"the last notebook counts", {"--notebook=a", "--notebook", "b"}, false, false, "b", {}, ""},
        {"help and version", {"--version", "startmin", "--help"}, true, true, std::nullopt, {"startmin"}, ""},
        {"Qt's own options pass", {"-platform", "offscreen", "-style=fusion"}, false, false, std::nullopt,
         {"-platform", "offscreen", "-style=fusion"}, ""},
        {"a lone dash passes", {"-"}, false, false, std::nullopt, {"-"}, ""},
        {"-- ends the options", {"startmin", "--", "--help", "--x"}, false, false, std::nullopt, {"startmin", "--help", "--x"}, ""},
        {"unknown option", {"startmin", "--verbose"}, false, false, std::nullopt, {"startmin"}, "unrecognized option '--verbose'"},
        {"a known name with a value", {"--help=yes"}, false, false, std::nullopt, {}, "unrecognized option '--help=yes'"},
        {"a longer name", {"--notebooks=x"}, false, false, std::nullopt, {}, "unrecognized option '--notebooks=x'"},
        {"notebook without a folder", {"--notebook"}, false, false, std::nullopt, {}, "option '--notebook' needs a folder"},
        {"notebook with an empty folder", {"--notebook="}, false, false, std::nullopt, {}, "option '--notebook' needs a folder"},
        {"notebook with an empty argument", {"--notebook", ""}, false, false, std::nullopt, {}, "option '--notebook' needs a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine got = parseCommandLine(c.args);
        // Compared before the skip below, so an error in a row that wants none fails here too.
        EXPECT_EQ(got.error, c.error);
        // A row that wants an error is judged by its message alone; its columns for help, version,
        // notebook and rest carry no expectation.
        if (!c.error.empty())
            continue;
        EXPECT_EQ(got.help, c.help);
        EXPECT_EQ(got.version, c.version);
        EXPECT_EQ(got.notebook, c.notebook);
        EXPECT_EQ(got.rest, c.rest);
    }
}

TEST(CommandLineOptions, TheUsageNamesEveryOptionAndTheNotebookFolder)
{
    // The folder passed in must appear in full and end its line, besides the general forms with ~
    // and $XDG_DATA_HOME.
    const std::string text = usageText("/home/u/.local/share/Quillet/");
    for (const char* word : {"--notebook DIR", "startmin", "--help", "--version", "~/.local/share/Quillet/",
                             "$XDG_DATA_HOME/Quillet/", "/home/u/.local/share/Quillet/\n"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
    // With an empty folder there is nothing to name, so the sentence holding these words has to be
    // left out.
    EXPECT_EQ(usageText("").find("would use"), std::string::npos);
}

} // namespace
