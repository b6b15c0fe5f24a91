// Commands on large trees through the real main window: the work of Delete
// and of a rename into a run of numbered names grows with the tree, never
// with its square. The tree counts the nodes its walks visit, so the bound
// holds on any machine, however loaded.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TreeCommands.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

enum class Command { Delete, NumberedRename };

struct LinearCase {
    const char* name;
    Command command;
    int nodes;
};
void PrintTo(const LinearCase& c, std::ostream* os)
{
    *os << c.name;
}

// The top-level node "Gone" with half the nodes below it, then "Other", then
// "Run" with a quarter of the nodes below it holding the numbered run "Run.txt",
// "Run2.txt", ... and the rest below "Kept". No note has a file yet, so only
// the nodes themselves hold the names.
class LinearCommands : public ::testing::TestWithParam<LinearCase> {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;
    int gone = 0, run = 0;

    void SetUp() override
    {
        const int n = GetParam().nodes;
        gone = n / 2;
        run = n / 4;
        std::vector<TreeRow> rows{{0, "Gone", "Gone.txt"}};
        for (int i = 1; i < gone; ++i)
            rows.push_back({1, "Gone " + std::to_string(i), "Gone " + std::to_string(i) + ".txt"});
        rows.push_back({0, "Other", "Other.txt"});
        rows.push_back({0, "Runs", "Runs.txt"});
        for (int i = 1; i <= run; ++i)
            rows.push_back({1, "Run", i == 1 ? "Run.txt" : "Run" + std::to_string(i) + ".txt"});
        rows.push_back({0, "Kept", "Kept.txt"});
        while (int(rows.size()) < n)
            rows.push_back({1, "Kept " + std::to_string(rows.size()), "Kept " + std::to_string(rows.size()) + ".txt"});
        writeTreeFile(l.treePath, rows);
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    NoteNode* topLevel(const char* caption)
    {
        for (int i = 0; i < w->m_tree->topLevelItemCount(); ++i)
            if (NoteNode* n = NoteTree::nodeOf(w->m_tree->topLevelItem(i)); n->caption() == caption)
                return n;
        return nullptr;
    }
    void select(NoteNode* n)
    {
        w->m_tree->setCurrentItem(n);
        QCoreApplication::processEvents();
    }
};

TEST_P(LinearCommands, VisitEachNodeAFewTimesAtMost)
{
    const int n = GetParam().nodes;
    switch (GetParam().command) {
    case Command::Delete: {
        select(topLevel("Gone"));
        onNextModal([](QWidget* m) {
            if (auto* box = qobject_cast<QuestionBox*>(m))
                box->done(1);
        });
        const std::uint64_t before = w->m_tree->nodesVisited();
        w->treeCommands()->deleteNote();
        QCoreApplication::processEvents();
        EXPECT_LE(w->m_tree->nodesVisited() - before, std::uint64_t(3 * n));
        EXPECT_EQ(topLevel("Gone"), nullptr);
        EXPECT_EQ(w->m_tree->nodesInOrder().size(), size_t(n - gone));
        EXPECT_EQ(readTreeFile(l.treePath).rows.size(), size_t(n - gone));
        break;
    }
    case Command::NumberedRename: {
        NoteNode* other = topLevel("Other");
        select(other);
        const std::uint64_t before = w->m_tree->nodesVisited();
        w->m_tree->editCaption(other);
        QLineEdit* line = w->m_tree->captionEditor();
        ASSERT_TRUE(line);
        line->setText(QStringLiteral("Run"));
        w->m_tree->endCaptionEdit();
        QCoreApplication::processEvents();
        EXPECT_LE(w->m_tree->nodesVisited() - before, std::uint64_t(3 * n));
        // Every name of the run is another node's.
        EXPECT_EQ(other->record.fileName, "Run" + std::to_string(run + 1) + ".txt");
        EXPECT_EQ(readTreeFile(l.treePath).rows.at(size_t(gone)).fileName, other->record.fileName);
        break;
    }
    }
}

const LinearCase linearCases[] = {
    {"Delete1k", Command::Delete, 1000},
    {"Delete10k", Command::Delete, 10000},
    {"NumberedRename1k", Command::NumberedRename, 1000},
    {"NumberedRename10k", Command::NumberedRename, 10000},
};
INSTANTIATE_TEST_SUITE_P(LargeTree, LinearCommands, ::testing::ValuesIn(linearCases),
                         [](const ::testing::TestParamInfo<LinearCase>& info) { return std::string(info.param.name); });

} // namespace
