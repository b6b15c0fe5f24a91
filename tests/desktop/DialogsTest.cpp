// Dialogs as the window manager shows them: where their outer frames are,
// their titles in their title bars (read from the X server, not from Qt), what
// the window manager lets the user do with them, and what Esc does.
#include "desktop/Desktop.h"

#include "core/find/FindRules.h"
#include "core/storage/DataLocations.h"
#include "core/storage/TreeFile.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.start())
            GTEST_SKIP() << desktop.problem().toStdString();
    }
    // The outer bounds a dialog centred over the main window has.
    QRect centredOverMain(const QRect& dialog) const
    {
        const QRect main = desktop.frameGeometry(run->mainWindow());
        return QRect(main.left() + (main.width() - dialog.width()) / 2,
                     main.top() + (main.height() - dialog.height()) / 2, dialog.width(), dialog.height());
    }
    // The title as the window manager draws it in the wide main window's
    // title bar, which it cannot cut.
    QImage titleAsDrawnInTheMainWindow(const QString& title)
    {
        const QString main = run->mainWindow();
        run->activate(main);
        const QImage before = desktop.titleBar(main);
        setTitle(main, title);
        QImage bar;
        waitUntil([&] { return (bar = desktop.titleBar(main)) != before; });
        setTitle(main, QStringLiteral("Quillet"));
        return titleText(bar);
    }
    void setTitle(const QString& id, const QString& title)
    {
        desktop.run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("-f"), QStringLiteral("_NET_WM_NAME"),
                                              QStringLiteral("8u"), QStringLiteral("-set"), QStringLiteral("_NET_WM_NAME"), title});
    }
    // What the window manager lets the user do with the window, from its
    // frame, its menu and its keys: closing, but no minimising or maximising.
    void expectOnlyClosing(const QString& id)
    {
        const QStringList actions = desktop.property(id, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << actions.join(' ').toStdString();
        for (const char* offered : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(actions.contains(QLatin1String(offered))) << offered << ": " << actions.join(' ').toStdString();
    }
    Desktop desktop;
    std::optional<QuilletRun> run;
};

// Every dialog reached from the main window, each opened and closed in turn.
TEST_F(Dialogs, OfferOnlyClosingShowTheirWholeTitlesAndSitWhereTheyArePlaced)
{
    enum class Place { BesideTheWindow, Centred, QtsOwn };
    const struct {
        const char* opening; // keys in the main window
        const char* title;
        Place place;
        bool escCloses; // it has a Cancel button
        const char* closing; // when Esc leaves it open
    } dialogs[] = {
        {"ctrl+f", "Quillet - Find Text", Place::BesideTheWindow, false, "alt+F4"},
        {"alt+h Down Return", "About Quillet", Place::Centred, false, "Return"},
        {"alt+f Down Down Down Return", "Quillet - Delete", Place::Centred, true, ""},
        {"alt+e Up Up Return", "Quillet - Delete All", Place::Centred, true, ""},
        {"alt+o Down Down Down Return", "Quillet - Format Date/Time", Place::Centred, false, "Return"},
        {"alt+f Down Down Down Down Down Return", "Quillet - Page Setup", Place::Centred, false, "Return"},
        {"alt+o Down Return", "Select Font", Place::QtsOwn, true, ""},
        {"alt+f Down Down Down Down Return", "Quillet - Printer Setup", Place::QtsOwn, true, ""},
    };
    run.emplace(desktop);
    ASSERT_TRUE(run->start());
    EXPECT_EQ(desktop.title(run->mainWindow()), QStringLiteral("Quillet"));
    const QRect main = desktop.frameGeometry(run->mainWindow());
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.title);
        const QString title = QString::fromLatin1(d.title);
        const QImage wholeTitle = titleAsDrawnInTheMainWindow(title);
        ASSERT_FALSE(wholeTitle.isNull());
        run->key(QString::fromLatin1(d.opening));
        auto dialog = run->waitForWindow(title);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title, title);
        expectOnlyClosing(dialog->id);
        EXPECT_TRUE(showsText(desktop.titleBar(dialog->id), wholeTitle)) << "the title is cut";

        const QRect frame = desktop.frameGeometry(dialog->id);
        if (d.place == Place::BesideTheWindow) {
            EXPECT_EQ(frame.topLeft(), firstFindPlace(main, frame.size(), desktop.screenSize()));
        } else if (d.place == Place::Centred) {
            EXPECT_EQ(frame, centredOverMain(frame));
        }
        if (title == QLatin1String("Quillet - Delete")) {
            EXPECT_EQ(frame.width(), 225); // a short question, the narrowest box
        }

        run->activate(dialog->id);
        run->key(QStringLiteral("Escape"));
        if (d.escCloses) {
            EXPECT_TRUE(waitUntil([&] { return !desktop.isMapped(dialog->id); })) << "Esc does not close it";
        } else {
            QThread::msleep(400);
            EXPECT_TRUE(desktop.isMapped(dialog->id)) << "Esc closes it";
            run->activate(dialog->id);
            run->key(QString::fromLatin1(d.closing));
        }
        ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(dialog->id); }));
    }
    ASSERT_TRUE(run->close());
    EXPECT_TRUE(run->dir.exists("Text Files/ToDo.txt")); // each question answered No
}

// A box that asks and the window it blocks cannot be parted: the box cannot
// be minimised alone, and the window minimised and brought back brings it.
TEST_F(Dialogs, AQuestionAndItsWindowAreMinimisedAndRestoredTogether)
{
    run.emplace(desktop);
    ASSERT_TRUE(run->start());
    run->key(QStringLiteral("alt+e Up Up Return")); // Delete All
    auto question = run->waitForWindow(QStringLiteral("Delete All"));
    ASSERT_TRUE(question);
    const QString main = run->mainWindow();

    desktop.xdotool({QStringLiteral("windowminimize"), question->id});
    QThread::msleep(400);
    EXPECT_TRUE(desktop.isMapped(question->id));
    EXPECT_TRUE(desktop.isMapped(main));

    desktop.xdotool({QStringLiteral("windowminimize"), main});
    EXPECT_TRUE(waitUntil([&] { return !desktop.isMapped(main) && !desktop.isMapped(question->id); }));
    desktop.xdotool({QStringLiteral("windowactivate"), main});
    EXPECT_TRUE(waitUntil([&] { return desktop.isMapped(main) && desktop.isMapped(question->id); }));
    EXPECT_TRUE(waitUntil([&] {
        return desktop.xdotool({QStringLiteral("getactivewindow")}).trimmed() == question->id;
    })) << "the question is not in front";
    run->key(QStringLiteral("Escape")); // "No"
    ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(question->id); }));
    ASSERT_TRUE(run->close());
}

// The first showing of the find window, at each start: beside the main
// window, exactly, however soon the window manager frames it.
TEST_F(Dialogs, FindIsPlacedBesideTheWindowAtEveryFirstShowing)
{
    for (int start = 0; start < 20; ++start) {
        SCOPED_TRACE(start);
        run.emplace(desktop);
        ASSERT_TRUE(run->start());
        const QRect main = desktop.frameGeometry(run->mainWindow());
        run->key(QStringLiteral("ctrl+f"));
        auto find = run->waitForWindow(QStringLiteral("Find"));
        ASSERT_TRUE(find);
        const QRect frame = desktop.frameGeometry(find->id);
        EXPECT_EQ(frame.topLeft(), firstFindPlace(main, frame.size(), desktop.screenSize()))
            << frame.width() << "x" << frame.height();
        run.reset(); // ended without a word: the next start is a first showing again
    }
}

// Page Setup is made anew at each opening, and each is centred exactly.
TEST_F(Dialogs, PageSetupIsCentredAtEveryOpening)
{
    run.emplace(desktop);
    ASSERT_TRUE(run->start());
    for (int opening = 0; opening < 20; ++opening) {
        SCOPED_TRACE(opening);
        run->activate(run->mainWindow());
        run->key(QStringLiteral("alt+f Down Down Down Down Down Return"));
        auto pageSetup = run->waitForWindow(QStringLiteral("Page Setup"));
        ASSERT_TRUE(pageSetup);
        const QRect frame = desktop.frameGeometry(pageSetup->id);
        EXPECT_EQ(frame, centredOverMain(frame));
        run->activate(pageSetup->id);
        run->key(QStringLiteral("Return")); // Cancel has the focus
        ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(pageSetup->id); }));
    }
    ASSERT_TRUE(run->close());
}

// The font dialog's checks of the widget tests, on this real desktop: its
// Sample box has room for a line of text in the font chosen.
TEST_F(Dialogs, TheFontDialogsSampleHasRoomForItsText)
{
    QProcess tests;
    QProcessEnvironment env = desktop.environment();
    tests.setProcessEnvironment(env);
    tests.setProcessChannelMode(QProcess::MergedChannels);
    tests.start(QStringLiteral(QUILLET_UI_TESTS), {QStringLiteral("--gtest_filter=FontDialog.*")});
    ASSERT_TRUE(tests.waitForFinished(60000));
    const QString out = QString::fromUtf8(tests.readAll());
    EXPECT_EQ(tests.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ]"))) << out.toStdString();
}

// The options file cannot be written (a folder stands in its place): the box
// that says so at exit has no owner left, and no minimise or maximise box.
TEST_F(Dialogs, TheOptionsErrorBoxOffersOnlyClosing)
{
    run.emplace(desktop);
    QDir().mkpath(QString::fromStdString(run->dir.file("zoptions.dat")));
    ASSERT_TRUE(run->start());
    run->activate(run->mainWindow());
    run->key(QStringLiteral("alt+F4"));
    auto box = run->waitForWindow(QStringLiteral("Problem"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, QStringLiteral("Quillet - Problem"));
    // The buttons it asks for: a title, a border and the menu, no minimise or
    // maximise box.
    const QStringList hints = desktop.property(box->id, "_MOTIF_WM_HINTS"); // flags, functions, decorations, ...
    ASSERT_GE(hints.size(), 3);
    const int decorationsGiven = 2, minimiseBox = 0x20, maximiseBox = 0x40;
    EXPECT_TRUE(hints[0].toInt(nullptr, 16) & decorationsGiven);
    EXPECT_EQ(hints[2].toInt(nullptr, 16) & (minimiseBox | maximiseBox), 0) << hints.join(' ').toStdString();
    expectOnlyClosing(box->id);
    run->activate(box->id);
    run->key(QStringLiteral("Return"));
    EXPECT_TRUE(run->waitForExit());
}

// Printing with a print queue of its own: the progress window of each job is
// centred over the main window exactly, offers only closing, and ends the job
// by a click on its Cancel button, not by Esc.
class PrintProgress : public Dialogs {
};

TEST_F(PrintProgress, IsCentredOverTheWindowAtEveryPrint)
{
    // Only a private queue: this prints, and must never reach a real printer.
    if (!qEnvironmentVariable("CUPS_SERVER").contains(QLatin1String("quillet-cups")))
        GTEST_SKIP() << "needs the private print queue of scripts/cups-queue.sh";
    run.emplace(desktop);
    std::string longNote;
    for (int i = 0; i < 20000; ++i)
        longNote += "A line of the note that is printed, long enough to take its time\r\n";
    writeTreeFile(locationsFor(run->dir.path()).treePath, {{0, "Long", "Long.txt"}});
    run->dir.write("Text Files/Long.txt", longNote);
    ASSERT_TRUE(run->start());
    for (int job = 0; job < 20; ++job) {
        SCOPED_TRACE(job);
        run->activate(run->mainWindow());
        run->key(QStringLiteral("ctrl+p"));
        auto progress = run->waitForWindow(QStringLiteral("Printing"));
        ASSERT_TRUE(progress);
        expectOnlyClosing(progress->id);
        const QRect frame = desktop.frameGeometry(progress->id);
        EXPECT_EQ(frame, centredOverMain(frame));
        if (job == 0) {
            // The keyboard does not cancel: only a click on Cancel does.
            run->activate(progress->id);
            run->key(QStringLiteral("Escape"));
            QThread::msleep(400);
            EXPECT_TRUE(desktop.isMapped(progress->id)) << "Esc ended the job";
        }
        // Cancel, 163,49 75x25 in the window.
        run->click(desktop.clientGeometry(progress->id).topLeft() + QPoint(200, 61));
        ASSERT_TRUE(waitUntil([&] { return !desktop.isMapped(progress->id); }, 20000));
    }
    ASSERT_TRUE(run->close());
}

} // namespace
