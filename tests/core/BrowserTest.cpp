// The About box's link: reducing a registered command line to a program, the
// registry lookup's failures, the launcher's keeping of what it found, and the
// Linux opener found on PATH and started without a shell.
#include "platform/NBrowser.h"
#include "support/TempDir.h"
#include "ui/dialogs/NAbout.h"
#include "ui/dialogs/NAboutTexts.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

// Tests each stage between a registered browser command and the process it starts. The pure
// functions are run over tables of cases, with an in-memory registry standing behind the lookup.
// The launcher tests share a fixture whose callbacks read that registry and note each start, which
// shows when a found command is reused and when it is looked up afresh. The closing tests touch
// the system itself: they write small scripts to temporary folders, point PATH at them and start
// one as a separate process.
TEST(BrowserPathFromCommand, ReducesRegisteredCommandLines)
{
    const struct {
        const char* Name;
        std::string CommandLine;
        // In the third case the quotes go first, leaving C:\Web\b.exe --profile C:\p.d %1. The
        // last dot is the one in p.d, so the cut leaves C:\Web\b.exe --profile C:\p, and .EXE is
        // added to that.
        std::string Path;
    } Cases[] = {
        {"quoted path with -url and %1", R"("C:\Program Files\Browser\browser.exe" -url "%1")",
         R"(C:\Program Files\Browser\browser.EXE)"},
        {"only the executable's dot, any case", R"(C:\Web\VIEW.Exe %1)", R"(C:\Web\VIEW.EXE)"},
        {"a dot inside an argument cuts there", R"("C:\Web\b.exe" --profile "C:\p.d" "%1")",
         R"(C:\Web\b.exe --profile C:\p.EXE)"},
        {"no dot: used whole, arguments included", R"("C:\Web\browser" -new "%1")", R"(C:\Web\browser -new %1)"},
        {"quotes only", "\"\"", ""},
        {"empty", "", ""},
    };
    for (const auto& C : Cases) {
        // Names the row in a failure message, since every row fails at the same line.
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(BrowserPathFromCommand(C.CommandLine), C.Path);
    }
}

namespace {

const std::string TypeKey = "\\.html";
// Holds the type name that Register stores under TypeKey; the two have to be changed together.
const std::string CommandKey = "\\htmlfile\\shell\\open\\command";
const std::string Command = R"("C:\Web\browser.exe" -url "%1")";

// A registry's classes root in memory, counting the reads.
struct TFakeClasses {
    std::map<std::string, TKeyValue> Keys;
    int Reads = 0;

    TKeyValue Read(const std::string& Key)
    {
        ++Reads;
        // Searched with find because operator[] would insert the missing key and so alter the
        // registry under test.
        const auto It = Keys.find(Key);
        return It == Keys.end() ? TKeyValue{} : It->second;
    }
    void Register()
    {
        Keys[TypeKey] = {TKeyValue::Found, "htmlfile"};
        Keys[CommandKey] = {TKeyValue::Found, Command};
    }
};

// The failures of the lookup, each applied to a fully registered browser.
const struct {
    const char* Name;
    // Run after Register, so each row spoils one thing in a registry that would otherwise give a
    // command. That ties an empty result to the one entry changed.
    void (*Break)(TFakeClasses&);
} Failures[] = {
    {"no .html key", [](TFakeClasses& R) { R.Keys.erase(TypeKey); }},
    {"empty type name", [](TFakeClasses& R) { R.Keys[TypeKey].Value.clear(); }},
    {"reading the type fails", [](TFakeClasses& R) { R.Keys[TypeKey].State = TKeyValue::Failed; }},
    {"no command key", [](TFakeClasses& R) { R.Keys.erase(CommandKey); }},
    {"command value missing", [](TFakeClasses& R) { R.Keys[CommandKey] = {TKeyValue::Missing, ""}; }},
    {"reading the command fails", [](TFakeClasses& R) { R.Keys[CommandKey].State = TKeyValue::Failed; }},
    {"empty command", [](TFakeClasses& R) { R.Keys[CommandKey].Value.clear(); }},
};

TEST(HtmlCommandFromClasses, ReadsTheTypeThenItsOpenCommand)
{
    TFakeClasses Classes;
    Classes.Register();
    EXPECT_EQ(HtmlCommandFromClasses([&](const std::string& K) { return Classes.Read(K); }), Command);
    // One read for the type and one for its command.
    EXPECT_EQ(Classes.Reads, 2);
}

TEST(HtmlCommandFromClasses, EveryFailureGivesNoCommand)
{
    for (const auto& F : Failures) {
        SCOPED_TRACE(F.Name);
        // A fresh registry for each row keeps one row's damage out of the next.
        TFakeClasses Classes;
        Classes.Register();
        F.Break(Classes);
        EXPECT_EQ(HtmlCommandFromClasses([&](const std::string& K) { return Classes.Read(K); }), "");
    }
}

// A launcher over the fake registry, recording what it starts.
class BrowserLauncher : public ::testing::Test {
protected:
    TFakeClasses Classes;
    std::vector<std::pair<std::string, std::string>> Started;
    // Read at the moment of a start, so it can be set before or after the launcher is built.
    bool StartSucceeds = true;

    TBrowserLookup Lookup()
    {
        TBrowserLookup L;
        // The lambda holds a pointer to the fixture, not a copy of the registry, so entries
        // restored between two clicks are seen by the second.
        L.HtmlOpenCommand = [this]() -> std::optional<std::string> {
            return HtmlCommandFromClasses([this](const std::string& K) { return Classes.Read(K); });
        };
        L.StartDetached = [this](const std::string& Program, const std::string& Argument) {
            Started.emplace_back(Program, Argument);
            return StartSucceeds;
        };
        return L;
    }
};

TEST_F(BrowserLauncher, StartsTheFoundBrowserAndKeepsItForLaterClicks)
{
    Classes.Register();
    TBrowserLauncher Launcher(Lookup());
    Launcher.Open("https://a.example/");
    Launcher.Open("https://b.example/");
    // The address travels as an argument of its own; the -url and %1 of the registered command are
    // gone with the cut at the dot.
    const std::pair<std::string, std::string> Expected[] = {{R"(C:\Web\browser.EXE)", "https://a.example/"},
                                                            {R"(C:\Web\browser.EXE)", "https://b.example/"}};
    EXPECT_EQ(Started, std::vector(std::begin(Expected), std::end(Expected)));
    EXPECT_EQ(Classes.Reads, 2) << "the second click must not read the registry again";
}

TEST_F(BrowserLauncher, AFailedLookupStartsNothingAndTheNextClickLooksAgain)
{
    for (const auto& F : Failures) {
        SCOPED_TRACE(F.Name);
        Classes = {};
        Started.clear();
        Classes.Register();
        F.Break(Classes);
        TBrowserLauncher Launcher(Lookup());
        Launcher.Open("https://a.example/");
        EXPECT_TRUE(Started.empty());
        EXPECT_EQ(Launcher.BrowserCommand(), "");

        // Repairs the registry under the same launcher, so the next click succeeds only if the
        // earlier failure was not kept.
        Classes.Register();
        const int ReadsBefore = Classes.Reads;
        Launcher.Open("https://a.example/");
        EXPECT_GT(Classes.Reads, ReadsBefore);
        // An ASSERT, because the next line reads the first element and must not run on an empty
        // list.
        ASSERT_EQ(Started.size(), 1u);
        EXPECT_EQ(Started[0].first, R"(C:\Web\browser.EXE)");
    }
}

TEST_F(BrowserLauncher, ABrowserThatFailsToStartIsTriedAgainWithoutANewLookup)
{
    Classes.Register();
    Classes.Keys[CommandKey].Value = R"("C:\Web\b.exe" --profile "C:\p.d" "%1")"; // cut at the wrong dot
    StartSucceeds = false;
    TBrowserLauncher Launcher(Lookup());
    Launcher.Open("x");
    Launcher.Open("x");
    // Both failed starts are recorded, which shows that the second click did try again.
    ASSERT_EQ(Started.size(), 2u);
    EXPECT_EQ(Started[1].first, R"(C:\Web\b.exe --profile C:\p.EXE)");
    EXPECT_EQ(Classes.Reads, 2);
}

TEST_F(BrowserLauncher, ABarePathIsStartedAsItIs)
{
    // The Linux opener may live in a folder with a dot in its name.
    TBrowserLookup L = Lookup();
    L.HtmlOpenCommand = [] { return std::optional<std::string>("/home/u/.local/bin/xdg-open"); };
    // Marks the answer as a finished path. The dot in .local would otherwise be taken for the one
    // before an extension, and the path cut there.
    L.IsCommandLine = false;
    TBrowserLauncher Launcher(L);
    Launcher.Open("file:///home/u/Quillet/");
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], std::make_pair(std::string("/home/u/.local/bin/xdg-open"), std::string("file:///home/u/Quillet/")));
}

TEST(HomePageAddress, IsTheProgramFolderAsAFileUrl)
{
    EXPECT_EQ(HomePageAddress("/home/u/Quillet/"), "file:///home/u/Quillet/");
    // The space becomes %20, while the slashes, the last one included, stay as they are.
    EXPECT_EQ(HomePageAddress("/home/u/My Notes/"), "file:///home/u/My%20Notes/");
}

// PATH set for one test and put back afterwards.
class TPathGuard {
public:
    explicit TPathGuard(const std::string& Path) : FOld(qgetenv("PATH")) { qputenv("PATH", QByteArray::fromStdString(Path)); }
    // Runs when the scope ends, also when a failed ASSERT returns early, so later tests get their
    // PATH back.
    ~TPathGuard() { qputenv("PATH", FOld); }

private:
    QByteArray FOld;
};

void WriteScript(const TTempDir& Dir, const std::string& Name, const std::string& Text)
{
    Dir.Write(Name, Text);
    // Sets the whole mode at once: read, write and execute for the owner. The execute bit is what
    // lets the script be started as a program.
    QFile(QString::fromStdString(Dir.File(Name)))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(HtmlOpenCommand, AnswersTheOpenerFoundOnPath)
{
    TTempDir Bin, Empty;
    WriteScript(Bin, "xdg-open", "#!/bin/sh\n");
    {
        TPathGuard Path(Empty.Path() + ":" + Bin.Path());
        EXPECT_EQ(HtmlOpenCommand(), Bin.File("xdg-open"));
    }
    TPathGuard Path(Empty.Path());
    // With no opener on PATH the answer is nullopt, unlike the registry lookup, which reports
    // failure as an empty string.
    EXPECT_EQ(HtmlOpenCommand(), std::nullopt);
}

TEST(StartDetached, PassesTheArgumentWholeWithoutAShell)
{
    TTempDir Dir;
    // The script records how many arguments it got and the first one.
    WriteScript(Dir, "record",
                "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + Dir.File("out.tmp") + "\"\nmv \"" +
                    Dir.File("out.tmp") + "\" \"" + Dir.File("out") + "\"\n");
    // Holds a space, a command substitution, a semicolon, both kinds of quote and a star, each of
    // which a shell would treat specially.
    const std::string Argument = "file:///a b/$(touch " + Dir.File("injected") + ");x'\"*";
    ASSERT_TRUE(StartDetached(Dir.File("record"), Argument));
    // Leaves early once the file appears; after about five seconds it gives up, and the comparison
    // below then fails instead of the test hanging.
    for (int I = 0; I < 500 && !Dir.Exists("out"); ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Dir.Read("out"), "1\n" + Argument + "\n");
    // Checked after the script has finished its output, so a touch run while the command line was
    // being expanded would already have left its file.
    EXPECT_FALSE(Dir.Exists("injected"));
}

TEST(StartDetached, FailsForAMissingProgram)
{
    TTempDir Dir;
    // The folder is new and empty, so the path is certain to name nothing, and the failure must
    // come back as false.
    EXPECT_FALSE(StartDetached(Dir.File("no-such-program"), "x"));
}

} // namespace
