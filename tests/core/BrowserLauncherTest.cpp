// The About box's link: reducing a registered command line to a program, the
// registry lookup's failures, the launcher's keeping of what it found, and the
// Linux opener found on PATH and started without a shell.
#include "core/about/AboutTexts.h"
#include "core/about/BrowserLauncher.h"
#include "core/platform/UrlOpener.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

// Follows a click on the link from the registered command line to a started program, first in
// small steps and then with real processes. A fake classes root held in a map answers the two-step
// lookup, from .html to a type name and from that type to its open command. The fixture joins this
// fake and a recording starter into a BrowserLookup, so the launcher tests see both what was
// started and whether the registry was read again. The last tests use real scripts in temporary
// folders, with PATH swapped for the length of a scope.
TEST(BrowserPathFromCommand, ReducesRegisteredCommandLines)
{
    const struct {
        const char* name;
        std::string commandLine;
        // Expected result of dropping the quotes, cutting at the last dot and adding .EXE:
        // C:\Web\VIEW.Exe %1 is cut to C:\Web\VIEW and becomes C:\Web\VIEW.EXE. Text without a dot
        // gets no ending.
        std::string path;
    } cases[] = {
        {"quoted path with -url and %1", R"("C:\Program Files\Browser\browser.exe" -url "%1")",
         R"(C:\Program Files\Browser\browser.EXE)"},
        {"only the executable's dot, any case", R"(C:\Web\VIEW.Exe %1)", R"(C:\Web\VIEW.EXE)"},
        {"a dot inside an argument cuts there", R"("C:\Web\b.exe" --profile "C:\p.d" "%1")",
         R"(C:\Web\b.exe --profile C:\p.EXE)"},
        {"no dot: used whole, arguments included", R"("C:\Web\browser" -new "%1")", R"(C:\Web\browser -new %1)"},
        {"quotes only", "\"\"", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(browserPathFromCommand(c.commandLine), c.path);
    }
}

namespace {

const std::string typeKey = "\\.html";
// The htmlfile in this key must match the type name that registerTypes stores under typeKey, or
// the second read finds nothing.
const std::string commandKey = "\\htmlfile\\shell\\open\\command";
const std::string command = R"("C:\Web\browser.exe" -url "%1")";

// A registry's classes root in memory, counting the reads.
struct FakeClasses {
    std::map<std::string, RegistryValue> keys;
    int reads = 0;

    RegistryValue read(const std::string& key)
    {
        // Counted before the search, so asking for an absent key is a read too.
        ++reads;
        const auto it = keys.find(key);
        return it == keys.end() ? RegistryValue{} : it->second;
    }
    void registerTypes()
    {
        keys[typeKey] = {RegistryValue::Found, "htmlfile"};
        keys[commandKey] = {RegistryValue::Found, command};
    }
};

// The failures of the lookup, each applied to a fully registered browser.
const struct {
    const char* name;
    // Edits a registry already filled by registerTypes. The clear() cases leave the state at
    // Found, so the empty text alone must make the lookup fail; the Failed cases leave the text in
    // place, so there the state alone must.
    void (*breakRegistry)(FakeClasses&);
} failures[] = {
    {"no .html key", [](FakeClasses& r) { r.keys.erase(typeKey); }},
    {"empty type name", [](FakeClasses& r) { r.keys[typeKey].value.clear(); }},
    {"reading the type fails", [](FakeClasses& r) { r.keys[typeKey].state = RegistryValue::Failed; }},
    {"no command key", [](FakeClasses& r) { r.keys.erase(commandKey); }},
    {"command value missing", [](FakeClasses& r) { r.keys[commandKey] = {RegistryValue::Missing, ""}; }},
    {"reading the command fails", [](FakeClasses& r) { r.keys[commandKey].state = RegistryValue::Failed; }},
    {"empty command", [](FakeClasses& r) { r.keys[commandKey].value.clear(); }},
};

TEST(HtmlCommandFromClasses, ReadsTheTypeThenItsOpenCommand)
{
    FakeClasses classes;
    classes.registerTypes();
    EXPECT_EQ(htmlCommandFromClasses([&](const std::string& k) { return classes.read(k); }), command);
    EXPECT_EQ(classes.reads, 2);
}

TEST(HtmlCommandFromClasses, EveryFailureGivesNoCommand)
{
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        FakeClasses classes;
        classes.registerTypes();
        f.breakRegistry(classes);
        EXPECT_EQ(htmlCommandFromClasses([&](const std::string& k) { return classes.read(k); }), "");
    }
}

// A launcher over the fake registry, recording what it starts.
class BrowserLauncherTest : public ::testing::Test {
protected:
    FakeClasses classes;
    std::vector<std::pair<std::string, std::string>> started;
    bool startSucceeds = true;

    // Both callbacks capture the fixture and look at its members when called. A test may therefore
    // change classes or startSucceeds after building the launcher, but the launcher must not be
    // used once the fixture is gone.
    BrowserLookup lookup()
    {
        BrowserLookup l;
        // A failed lookup comes back as an optional holding an empty string, not as nullopt.
        l.htmlOpenCommand = [this]() -> std::optional<std::string> {
            return htmlCommandFromClasses([this](const std::string& k) { return classes.read(k); });
        };
        l.startDetached = [this](const std::string& program, const std::string& argument) {
            // Recorded before the result is returned, so a start that fails still leaves an entry
            // to count.
            started.emplace_back(program, argument);
            return startSucceeds;
        };
        return l;
    }
};

TEST_F(BrowserLauncherTest, StartsTheFoundBrowserAndKeepsItForLaterClicks)
{
    classes.registerTypes();
    BrowserLauncher launcher(lookup());
    launcher.open("https://a.example/");
    launcher.open("https://b.example/");
    const std::pair<std::string, std::string> expected[] = {{R"(C:\Web\browser.EXE)", "https://a.example/"},
                                                            {R"(C:\Web\browser.EXE)", "https://b.example/"}};
    // The parentheses matter: with braces the vector would hold the two iterators instead of the
    // pairs between them.
    EXPECT_EQ(started, std::vector(std::begin(expected), std::end(expected)));
    EXPECT_EQ(classes.reads, 2) << "the second click must not read the registry again";
}

TEST_F(BrowserLauncherTest, AFailedLookupStartsNothingAndTheNextClickLooksAgain)
{
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        // One fixture serves every row of the table, so the registry, its read count and the
        // recorded starts are cleared by hand.
        classes = {};
        started.clear();
        classes.registerTypes();
        f.breakRegistry(classes);
        BrowserLauncher launcher(lookup());
        launcher.open("https://a.example/");
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(launcher.browserCommand(), "");

        classes.registerTypes();
        // The failed lookup may have stopped after a different number of reads in each case, so
        // the test compares growth and not a fixed count.
        const int readsBefore = classes.reads;
        launcher.open("https://a.example/");
        EXPECT_GT(classes.reads, readsBefore);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].first, R"(C:\Web\browser.EXE)");
    }
}

TEST_F(BrowserLauncherTest, ABrowserThatFailsToStartIsTriedAgainWithoutANewLookup)
{
    classes.registerTypes();
    classes.keys[commandKey].value = R"("C:\Web\b.exe" --profile "C:\p.d" "%1")"; // cut at the wrong dot
    startSucceeds = false;
    BrowserLauncher launcher(lookup());
    launcher.open("x");
    launcher.open("x");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].first, R"(C:\Web\b.exe --profile C:\p.EXE)");
    // One full lookup costs two reads. Still two after two clicks means that the command was kept
    // although its first start failed.
    EXPECT_EQ(classes.reads, 2);
}

TEST_F(BrowserLauncherTest, ABarePathIsStartedAsItIs)
{
    // The Linux opener may live in a folder with a dot in its name.
    BrowserLookup l = lookup();
    l.htmlOpenCommand = [] { return std::optional<std::string>("/home/u/.local/bin/xdg-open"); };
    // Turns off the reduction to a program path. Cut at its last dot, this path would become
    // /home/u/.EXE.
    l.isCommandLine = false;
    BrowserLauncher launcher(l);
    launcher.open("file:///home/u/Quillet/");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::make_pair(std::string("/home/u/.local/bin/xdg-open"), std::string("file:///home/u/Quillet/")));
}

TEST(HomePageAddress, IsTheProgramFolderAsAFileUrl)
{
    EXPECT_EQ(homePageAddress("/home/u/Quillet/"), "file:///home/u/Quillet/");
    EXPECT_EQ(homePageAddress("/home/u/My Notes/"), "file:///home/u/My%20Notes/");
}

// PATH set for one test and put back afterwards.
class PathGuard {
public:
    // The old value is saved in the initialiser, before the body overwrites it. PATH belongs to
    // the whole process, so the change reaches everything that runs while the guard lives.
    explicit PathGuard(const std::string& path) : m_old(qgetenv("PATH")) { qputenv("PATH", QByteArray::fromStdString(path)); }
    ~PathGuard() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

void writeScript(const TempDir& dir, const std::string& name, const std::string& text)
{
    dir.write(name, text);
    // The QFile is never opened; it serves only to set the mode. Without the owner's execute bit
    // the system would refuse to run the script.
    QFile(QString::fromStdString(dir.file(name)))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(HtmlOpenCommand, AnswersTheOpenerFoundOnPath)
{
    TempDir bin, empty;
    writeScript(bin, "xdg-open", "#!/bin/sh\n");
    {
        // The empty folder comes first, so the search has to go on past an entry that lacks the
        // opener.
        PathGuard path(empty.path() + ":" + bin.path());
        EXPECT_EQ(htmlOpenCommand(), bin.file("xdg-open"));
    }
    // The inner guard has already put PATH back, so this one saves the original value and not the
    // test's.
    PathGuard path(empty.path());
    EXPECT_EQ(htmlOpenCommand(), std::nullopt);
}

TEST(StartDetached, PassesTheArgumentWholeWithoutAShell)
{
    TempDir dir;
    // The script records how many arguments it got and the first one.
    writeScript(dir, "record",
                "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + dir.file("out.tmp") + "\"\nmv \"" +
                    dir.file("out.tmp") + "\" \"" + dir.file("out") + "\"\n");
    // A shell would split this at the space, run the touch and end the command at the semicolon.
    // The file named by the touch is thus the trace a shell would leave.
    const std::string argument = "file:///a b/$(touch " + dir.file("injected") + ");x'\"*";
    ASSERT_TRUE(startDetached(dir.file("record"), argument));
    // The script runs on its own, so its output is polled for, up to 500 times 10 ms or about five
    // seconds. The script renames its finished file to out, so once that name exists its content
    // is whole.
    for (int i = 0; i < 500 && !dir.exists("out"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The leading 1 is the script's argument count; a split at the space would have made it
    // larger.
    EXPECT_EQ(dir.read("out"), "1\n" + argument + "\n");
    EXPECT_FALSE(dir.exists("injected"));
}

TEST(StartDetached, FailsForAMissingProgram)
{
    TempDir dir;
    EXPECT_FALSE(startDetached(dir.file("no-such-program"), "x"));
}

} // namespace
