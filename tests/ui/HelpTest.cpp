// The help window over the shipped help file: each context number the program
// asks for opens its own topic, one window serves every request, and a
// missing file is reported in the window.
#include "support/TempDir.h"
#include "ui/dialogs/HelpWindow.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

std::string shippedHelpFile()
{
    // Starts from this source's folder and folds the ".." by text alone, without looking at the
    // disk: tests/ui/../../resources becomes resources.
    return (std::filesystem::path(__FILE__).parent_path() / "../../resources/Quillet.hlp").lexically_normal().string();
}

std::vector<HelpWindow*> helpWindows()
{
    std::vector<HelpWindow*> found;
    // Lists hidden windows as well, so a second help window would be counted even if it were not
    // visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(w); h && h->objectName() == "helpWindow")
            found.push_back(h);
    return found;
}

// The text of the line at the top of the browser's visible area.
QString topLine(QTextBrowser* b)
{
    // The position is relative to the visible area, so scrolling changes the answer; 4 pixels in
    // both directions stay clear of the very edge.
    return b->cursorForPosition(QPoint(4, 4)).block().text().trimmed();
}

class HelpWindowTest : public ::testing::Test {
protected:
    QWidget owner;
    void SetUp() override { owner.show(); }

    // Asks for a topic and returns the help window, or null unless there is exactly one.
    HelpWindow* show(const std::string& path, int context)
    {
        showHelp(&owner, path, context);
        QApplication::processEvents();
        const auto windows = helpWindows();
        return windows.size() == 1 ? windows[0] : nullptr;
    }
};

TEST_F(HelpWindowTest, OpensEachTopicAtItsHeadingInOneReusedWindow)
{
    // 101 comes twice, so the window also has to go back to a topic it has already left.
    const struct {
        int context;
        const char* heading;
    } topics[] = {{101, "Date and time patterns"}, {100, "Using Quillet"}, {101, "Date and time patterns"}};
    HelpWindow* first = nullptr;
    for (const auto& t : topics) {
        SCOPED_TRACE(t.context);
        HelpWindow* help = show(shippedHelpFile(), t.context);
        ASSERT_NE(help, nullptr) << "exactly one help window";
        if (!first)
            first = help;
        EXPECT_EQ(help, first);
        EXPECT_TRUE(help->isVisible());
        QTextBrowser* b = help->browser();
        // The context number is the name of the anchor that is opened.
        EXPECT_EQ(b->source().fragment(), QString::number(t.context));
        // Waits, since the view may reach the heading only after further events.
        EXPECT_TRUE(QTest::qWaitFor([&] { return topLine(b) == QLatin1String(t.heading); }, 2000))
            << "top line: " << topLine(b).toStdString();
    }
}

TEST_F(HelpWindowTest, ThePatternTopicHoldsTheWholeTable)
{
    QTextBrowser* b = show(shippedHelpFile(), 101)->browser();
    const QString text = b->toPlainText();
    for (const char* element : {"dddddd", "mmmm", "yyyy", "zzz", "am/pm", "a/p", "ampm", "aaaa", "gg"})
        EXPECT_TRUE(text.contains(QLatin1String(element))) << element;
    // find() returns a null cursor if the text does not occur.
    EXPECT_FALSE(b->document()->find(QStringLiteral("dddddd")).isNull());
}

TEST_F(HelpWindowTest, AMissingFileIsReportedInTheWindowAndALaterGoodFileShows)
{
    TempDir dir;
    const std::string missing = dir.file("gone/Quillet.hlp");
    // Nothing has created the folder "gone" yet, so neither it nor the file exists.
    HelpWindow* help = show(missing, 100);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString text = help->browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("help file was not found"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(missing))) << text.toStdString();

    dir.write("gone/Quillet.hlp", "<html><body><h1><a name=\"100\"></a>Back again</h1></body></html>");
    // The same path, now with a file behind it. The pointer from the first request is used again
    // because the window is reused, and the exact comparison shows that nothing of the error text
    // remains.
    show(missing, 100);
    EXPECT_EQ(help->browser()->toPlainText(), QStringLiteral("Back again"));
}

} // namespace
