// Quillet as a screen reader user meets it: the controls read through AT-SPI
// on a private accessibility bus, each with its name and role, a search that
// finds nothing said at once, the same windows in German, and a walk through
// the main tasks with the keyboard alone.
#include "desktop/AtSpi.h"
#include "desktop/Desktop.h"

#include "core/storage/DataLocations.h"
#include "core/storage/TreeFile.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A control a window must show to assistive technology; states lists states
// it must have ("is default", "expanded").
struct Control {
    const char* role;
    const char* name;
    const char* description = nullptr;
    std::vector<const char*> states = {};
};

QString describe(const QJsonObject& c)
{
    return c.value(QStringLiteral("role")).toString() + QStringLiteral(" \"") + c.value(QStringLiteral("name")).toString()
           + QStringLiteral("\"");
}

bool has(const QJsonObject& c, const char* state)
{
    return c.value(QStringLiteral("states")).toArray().contains(QString::fromLatin1(state));
}

// Each row is a control of window; every control there a user can reach (it
// takes the focus or can be pressed) and that is shown has a name, or a label
// that names it.
void expectControls(const QJsonArray& windows, const QString& window, const std::vector<Control>& rows)
{
    const std::vector<QJsonObject> controls = controlsOf(windows, window);
    ASSERT_FALSE(controls.empty()) << "no window " << window.toStdString();
    for (const Control& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        const auto found = std::find_if(controls.begin(), controls.end(), [&](const QJsonObject& c) {
            return c.value(QStringLiteral("role")).toString() == QLatin1String(row.role)
                   && c.value(QStringLiteral("name")).toString() == name
                   && (!row.description
                       || c.value(QStringLiteral("description")).toString() == QString::fromUtf8(row.description));
        });
        if (found == controls.end()) {
            ADD_FAILURE() << window.toStdString() << ": no " << row.role << " \"" << row.name << "\"";
            continue;
        }
        for (const char* state : row.states)
            EXPECT_TRUE(has(*found, state)) << window.toStdString() << ": " << row.name << " is not " << state;
    }
    for (const QJsonObject& c : controls) {
        const bool reachable = has(c, "focusable") || c.value(QStringLiteral("actions")).toArray().contains(QStringLiteral("Press"));
        const QString role = c.value(QStringLiteral("role")).toString();
        if (!reachable || !has(c, "showing") || role == QLatin1String("frame") || role == QLatin1String("dialog"))
            continue;
        EXPECT_TRUE(!c.value(QStringLiteral("name")).toString().isEmpty()
                    || !c.value(QStringLiteral("labels")).toArray().isEmpty())
            << window.toStdString() << ": " << describe(c).toStdString() << " has no name";
    }
}

class ScreenReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.problem().toStdString();
        if (!atspi.start())
            GTEST_SKIP() << atspi.problem().toStdString();
    }
    // A notebook with a note inside another, so the tree has two levels.
    void start()
    {
        run.emplace(desktop);
        writeTreeFile(locationsFor(run->dir.path()).treePath, {{0, "A", "A.txt"}, {1, "A1", "A1.txt"}, {0, "B", "B.txt"}});
        run->dir.write("Text Files/A.txt", "alpha\r\n");
        ASSERT_TRUE(run->start());
        run->activate(run->mainWindow());
        run->key(QStringLiteral("Right")); // the tree has the focus: A opens
    }
    // Waits until the program's windows through AT-SPI include title.
    QJsonArray windowsWith(const QString& title)
    {
        QJsonArray windows;
        waitUntil([&] {
            windows = atspi.tree(run->pid());
            return !controlsOf(windows, title).empty();
        }, 10000);
        return windows;
    }
    Desktop desktop;
    AtSpi atspi{desktop};
    std::optional<QuilletRun> run;
};

TEST_F(ScreenReader, EveryControlHasItsNameAndRole)
{
    start();
    const QString main = QStringLiteral("Quillet");
    expectControls(windowsWith(main), main,
                   {
                       {"filler", "Tool Bar"},
                       {"push button", "New File"},
                       {"push button", "Save"},
                       {"push button", "Delete File"},
                       {"push button", "Print"},
                       {"push button", "Cut"},
                       {"push button", "Copy"},
                       {"push button", "Paste"},
                       {"push button", "Delete"},
                       {"push button", "Find Text"},
                       {"check box", "Word Wrap", nullptr, {"checked"}},
                       {"push button", "Help"},
                       {"tree", "Notes"},
                       {"table cell", "A", "Level 1", {"expandable", "expanded", "selected"}},
                       {"table cell", "A1", "Level 2"},
                       {"table cell", "B", "Level 1"},
                       {"text", "Note text", nullptr, {"editable", "multi line"}},
                       {"status bar", "Status line"},
                       {"menu item", "File"},
                       {"menu item", "Options"},
                   });
    // The tree's hidden header says nothing.
    for (const QJsonObject& c : controlsOf(atspi.tree(run->pid()), main))
        if (c.value(QStringLiteral("role")).toString() == QLatin1String("table column header")) {
            EXPECT_FALSE(has(c, "showing"));
            EXPECT_EQ(c.value(QStringLiteral("name")).toString(), QString());
        }

    run->key(QStringLiteral("ctrl+f"));
    const QString find = QStringLiteral("Quillet - Find Text");
    expectControls(windowsWith(find), find,
                   {
                       {"text", "Text to find:", nullptr, {"focused", "editable"}},
                       {"push button", "Find Next"},
                       {"push button", "Close"},
                       {"check box", "Case sensitive"},
                       {"check box", "Whole words"},
                       {"check box", "Search all files"},
                       {"status bar", "Status line"},
                   });
    // Text that is not there: the status line says so, and so does the screen reader.
    ASSERT_TRUE(atspi.listen(run->pid(), 4));
    run->type(QStringLiteral("omega"));
    run->key(QStringLiteral("F3"));
    EXPECT_EQ(atspi.heard(), QStringList{QStringLiteral("text not found - searched entire file")});
    run->key(QStringLiteral("alt+F4"));

    // Delete on the tree's note B asks, the focus on No and Yes the default.
    run->activate(run->mainWindow());
    run->key(QStringLiteral("End Delete"));
    const QString question = QStringLiteral("Quillet - Delete");
    expectControls(windowsWith(question), question,
                   {
                       {"label", "Delete file \"B\"?"},
                       {"push button", "Yes", nullptr, {"is default"}},
                       {"push button", "No", nullptr, {"focused"}},
                   });
    run->key(QStringLiteral("Escape"));
    ASSERT_TRUE(run->close());
}

// A notebook another program holds opens read-only; the box that says so is
// an alert, which a screen reader reads out whole as it appears.
TEST_F(ScreenReader, TheReadOnlyNotebookMessageIsAnAlert)
{
    run.emplace(desktop);
    const DataLocations l = locationsFor(run->dir.path());
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    const int held = ::open(l.treePath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(run->start());
    QJsonArray windows;
    std::vector<QJsonObject> alert;
    waitUntil([&] {
        windows = atspi.tree(run->pid());
        alert.clear();
        for (const QJsonValue& w : windows)
            if (w.toObject().value(QStringLiteral("role")).toString() == QLatin1String("alert"))
                alert = controlsOf(QJsonArray{w});
        return !alert.empty();
    }, 10000);
    ASSERT_FALSE(alert.empty()) << "no alert";
    EXPECT_TRUE(std::any_of(alert.begin(), alert.end(), [](const QJsonObject& c) {
        return c.value(QStringLiteral("name")).toString().contains(QLatin1String("is in use by another program"));
    }));
    EXPECT_TRUE(std::any_of(alert.begin(), alert.end(), [](const QJsonObject& c) {
        return c.value(QStringLiteral("role")).toString() == QLatin1String("push button")
               && c.value(QStringLiteral("name")).toString() == QLatin1String("OK");
    }));
    ::close(held);
}

// Under a German locale, even one the system has not generated, the program
// and Qt's dialogs speak German to the screen reader too.
TEST_F(ScreenReader, GermanUnderAGermanLocale)
{
    desktop.setVariable(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    start();
    const QString main = QStringLiteral("Quillet");
    expectControls(windowsWith(main), main,
                   {
                       {"filler", "Werkzeugleiste"},
                       {"push button", "Neue Datei"},
                       {"check box", "Zeilenumbruch"},
                       {"tree", "Notizen"},
                       {"table cell", "A1", "Ebene 2"},
                       {"text", "Notiztext"},
                       {"status bar", "Statuszeile"},
                       {"menu item", "Datei"},
                       {"menu item", "Bearbeiten"},
                       {"menu item", "Hilfe"},
                   });
    run->key(QStringLiteral("End Delete"));
    const QString question = QString::fromUtf8("Quillet - Löschen");
    expectControls(windowsWith(question), question,
                   {
                       {"label", "Datei „B“ löschen?"},
                       {"push button", "Ja", nullptr, {"is default"}},
                       {"push button", "Nein", nullptr, {"focused"}},
                   });
    run->key(QStringLiteral("Escape"));
    ASSERT_TRUE(run->close());
}

// Make a note, type in it, rename it, find text in it and delete it, all
// without the pointer.
TEST(KeyboardOnly, NewTypeRenameFindDelete)
{
    Desktop desktop;
    if (!desktop.start())
        GTEST_SKIP() << desktop.problem().toStdString();
    QuilletRun run(desktop);
    const DataLocations l = locationsFor(run.dir.path());
    writeTreeFile(l.treePath, {{0, "A", "A.txt"}});
    run.dir.write("Text Files/A.txt", "alpha\r\n");
    ASSERT_TRUE(run.start());
    run.activate(run.mainWindow());
    const auto note = [&](const char* name) { return run.dir.read(std::string("Text Files/") + name); };

    run.key(QStringLiteral("ctrl+n")); // a new note, its caption open for editing
    run.type(QStringLiteral("Walk"));
    run.key(QStringLiteral("Return Tab")); // on to the editor
    run.type(QStringLiteral("keyboard only"));
    run.key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(waitUntil([&] { return note("Walk.txt") == "keyboard only"; })) << note("Walk.txt");

    run.key(QStringLiteral("shift+Tab F2")); // back to the tree, the caption opened again
    run.type(QStringLiteral("Renamed"));
    run.key(QStringLiteral("Return"));
    EXPECT_TRUE(waitUntil([&] { return run.dir.exists("Text Files/Renamed.txt") && !run.dir.exists("Text Files/Walk.txt"); }));

    run.key(QStringLiteral("ctrl+f"));
    ASSERT_TRUE(run.waitForWindow(QStringLiteral("Find")));
    run.type(QStringLiteral("only"));
    run.key(QStringLiteral("F3 Tab Tab Return")); // Find Next, then the Close button
    run.type(QStringLiteral("X"));                // replaces the match in the editor
    run.key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(waitUntil([&] { return note("Renamed.txt") == "keyboard X"; })) << note("Renamed.txt");

    run.key(QStringLiteral("shift+Tab Delete"));
    auto question = run.waitForWindow(QStringLiteral("Delete"));
    ASSERT_TRUE(question);
    run.key(QStringLiteral("Tab Return")); // from No on to Yes
    EXPECT_TRUE(waitUntil([&] { return !run.dir.exists("Text Files/Renamed.txt"); }));

    run.key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(run.waitForExit(20000));
    const TreeLoad tree = readTreeFile(l.treePath);
    ASSERT_EQ(tree.rows.size(), 1u);
    EXPECT_EQ(tree.rows[0].caption, "A");
    EXPECT_EQ(note("A.txt"), "alpha\r\n");
}

} // namespace
