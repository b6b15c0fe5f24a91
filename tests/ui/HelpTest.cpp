// The help window over the shipped help file: each context number the program
// asks for opens its own topic, one window serves every request, and a
// missing file is reported in the window.
#include "support/TempDir.h"
#include "ui/dialogs/WHelp.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

std::string ShippedHelpFile()
{
    return (std::filesystem::path(__FILE__).parent_path() / "../../resources/Quillet.hlp").lexically_normal().string();
}

std::vector<TFHelp*> HelpWindows()
{
    std::vector<TFHelp*> Found;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (auto* H = qobject_cast<TFHelp*>(W); H && H->objectName() == "FHelp")
            Found.push_back(H);
    return Found;
}

// The text of the line at the top of the browser's visible area.
QString TopLine(QTextBrowser* B)
{
    return B->cursorForPosition(QPoint(4, 4)).block().text().trimmed();
}

class HelpWindow : public ::testing::Test {
protected:
    QWidget Owner;
    void SetUp() override { Owner.show(); }

    TFHelp* Show(const std::string& Path, int Context)
    {
        ShowHelp(&Owner, Path, Context);
        QApplication::processEvents();
        const auto Windows = HelpWindows();
        return Windows.size() == 1 ? Windows[0] : nullptr;
    }
};

TEST_F(HelpWindow, OpensEachTopicAtItsHeadingInOneReusedWindow)
{
    const struct {
        int Context;
        const char* Heading;
    } Topics[] = {{101, "Date and time patterns"}, {100, "Using Quillet"}, {101, "Date and time patterns"}};
    TFHelp* First = nullptr;
    for (const auto& T : Topics) {
        SCOPED_TRACE(T.Context);
        TFHelp* Help = Show(ShippedHelpFile(), T.Context);
        ASSERT_NE(Help, nullptr) << "exactly one help window";
        if (!First)
            First = Help;
        EXPECT_EQ(Help, First);
        EXPECT_TRUE(Help->isVisible());
        QTextBrowser* B = Help->Browser();
        EXPECT_EQ(B->source().fragment(), QString::number(T.Context));
        EXPECT_TRUE(QTest::qWaitFor([&] { return TopLine(B) == QLatin1String(T.Heading); }, 2000))
            << "top line: " << TopLine(B).toStdString();
    }
}

TEST_F(HelpWindow, ThePatternTopicHoldsTheWholeTable)
{
    QTextBrowser* B = Show(ShippedHelpFile(), 101)->Browser();
    const QString Text = B->toPlainText();
    for (const char* Element : {"dddddd", "mmmm", "yyyy", "zzz", "am/pm", "a/p", "ampm", "aaaa", "gg"})
        EXPECT_TRUE(Text.contains(QLatin1String(Element))) << Element;
    EXPECT_FALSE(B->document()->find(QStringLiteral("dddddd")).isNull());
}

TEST_F(HelpWindow, AMissingFileIsReportedInTheWindowAndALaterGoodFileShows)
{
    TTempDir Dir;
    const std::string Missing = Dir.File("gone/Quillet.hlp");
    TFHelp* Help = Show(Missing, 100);
    ASSERT_NE(Help, nullptr);
    EXPECT_TRUE(Help->isVisible());
    const QString Text = Help->Browser()->toPlainText();
    EXPECT_TRUE(Text.contains(QStringLiteral("help file was not found"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QString::fromStdString(Missing))) << Text.toStdString();

    Dir.Write("gone/Quillet.hlp", "<html><body><h1><a name=\"100\"></a>Back again</h1></body></html>");
    Show(Missing, 100);
    EXPECT_EQ(Help->Browser()->toPlainText(), QStringLiteral("Back again"));
}

} // namespace
