// Benchmarks of the paths a large notebook leans on: the record file, the tree
// file, the note tree, switching notes in the real window, the date stamp,
// the print layout and the all-notes find walk. Window benchmarks run on the
// offscreen platform, in one QApplication made in main.
//   quillet_bench [--benchmark_filter=...] [--benchmark_repetitions=N]
#include "support/TempDir.h"
#include "support/TestPrintDevice.h"
#include "support/UiHelpers.h"
#include "SyntheticNotebook.h"

#include "core/datetime/DateStamp.h"
#include "core/print/PrintJob.h"
#include "core/storage/DataLocations.h"
#include "core/storage/NoteFile.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "core/tree/TreeMerge.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/dialogs/QuestionBox.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NotebookSync.h"
#include "ui/main/TreeCommands.h"
#include "ui/print/PrinterDevice.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <memory>

namespace {

// ---- The record file -------------------------------------------------------

constexpr int stringCount = 10000;
const std::string sample = "Note 12345.txt and some caption bytes";

void BM_RecordFileWriteStrings(benchmark::State& state)
{
    TempDir dir;
    const std::string path = dir.file("strings.dat");
    for (auto _ : state) {
        RecordFile f;
        f.m_createAlways = true;
        f.open(path);
        for (int i = 0; i < stringCount; ++i)
            f.write(sample);
        f.close();
    }
    state.SetItemsProcessed(state.iterations() * stringCount);
}
BENCHMARK(BM_RecordFileWriteStrings)->Unit(benchmark::kMicrosecond);

void BM_RecordFileReadStrings(benchmark::State& state)
{
    TempDir dir;
    const std::string path = dir.file("strings.dat");
    {
        RecordFile f;
        f.m_createAlways = true;
        f.open(path);
        for (int i = 0; i < stringCount; ++i)
            f.write(sample);
        f.close();
    }
    for (auto _ : state) {
        RecordFile f;
        f.m_openExisting = true;
        f.open(path);
        std::string s;
        while (!f.eof())
            f.read(s);
        f.close();
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * stringCount);
}
BENCHMARK(BM_RecordFileReadStrings)->Unit(benchmark::kMicrosecond);

// ---- The tree file ---------------------------------------------------------

// Includes the fsync of the file and of its folder: that is the crash safety.
void BM_WriteTreeFile(benchmark::State& state)
{
    TempDir dir;
    const std::vector<TreeRow> rows = synthetic::rows(state.range(0));
    for (auto _ : state)
        writeTreeFile(dir.file("ztree.dat"), rows);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteTreeFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A three-way merge of two trees that each changed a tenth of the nodes of
// a synthetic notebook: moves, renames, additions and removals on both sides.
void BM_MergeTrees(benchmark::State& state)
{
    const std::vector<TreeRow> base = synthetic::rows(state.range(0));
    std::vector<TreeRow> ours = base, theirs = base;
    for (size_t i = 0; i < base.size(); i += 10) {
        ours[i].caption += " (ours)";
        if (i + 5 < theirs.size())
            theirs[i + 5].caption += " (theirs)";
    }
    for (size_t i = 0; i < base.size() / 20; ++i) {
        ours.push_back({0, "Ours " + std::to_string(i), "Ours " + std::to_string(i) + ".txt"});
        theirs.push_back({0, "Theirs " + std::to_string(i), "Theirs " + std::to_string(i) + ".txt"});
    }
    // Their first top-level subtree moved to the end.
    const auto second = std::find_if(theirs.begin() + 1, theirs.end(), [](const TreeRow& r) { return r.depth == 0; });
    std::rotate(theirs.begin(), second, theirs.end());
    const auto noFiles = [](const std::string&) { return false; };
    for (auto _ : state) {
        TreeMergeResult merged = mergeTrees(base, ours, theirs, noFiles);
        benchmark::DoNotOptimize(merged);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeTrees)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadTreeFile(benchmark::State& state)
{
    TempDir dir;
    writeTreeFile(dir.file("ztree.dat"), synthetic::rows(state.range(0)));
    for (auto _ : state) {
        TreeLoad load = readTreeFile(dir.file("ztree.dat"));
        if (!load.complete || load.rows.size() != size_t(state.range(0)))
            state.SkipWithError("tree file not read whole");
        benchmark::DoNotOptimize(load);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadTreeFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- The note tree ---------------------------------------------------------

// The rows into a shown, empty note tree, up to its first layout and paint.
void BM_NoteTreeSetRows(benchmark::State& state)
{
    const std::vector<TreeRow> rows = synthetic::rows(state.range(0));
    NoteTree tree;
    tree.resize(200, 400);
    tree.show();
    for (auto _ : state) {
        tree.setRows(rows);
        tree.setCurrentItem(tree.topLevelItem(0));
        tree.repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NoteTreeSetRows)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Tearing a full tree down, as the window does at exit.
void BM_NoteTreeClear(benchmark::State& state)
{
    const std::vector<TreeRow> rows = synthetic::rows(state.range(0));
    NoteTree tree;
    tree.show();
    for (auto _ : state) {
        state.PauseTiming();
        tree.setRows(rows);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        tree.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NoteTreeClear)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_NoteTreeRows(benchmark::State& state)
{
    NoteTree tree;
    tree.setRows(synthetic::rows(state.range(0)));
    for (auto _ : state) {
        std::vector<TreeRow> rows = tree.rows();
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NoteTreeRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- The main window -------------------------------------------------------

// A shown main window over a synthetic notebook with every note written.
struct WindowNotebook {
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::vector<TreeRow> rows;
    std::unique_ptr<MainWindow> w;

    WindowNotebook(long long nodes, size_t noteBytes)
    {
        rows = synthetic::rows(nodes);
        writeTreeFile(l.treePath, rows);
        for (size_t i = 0; i < rows.size(); ++i)
            dir.write("Text Files/" + rows[i].fileName, synthetic::noteBytes(static_cast<long long>(i + 1), noteBytes));
        w = std::make_unique<MainWindow>(l, options, QStringList{});
        w->m_findDialog = new FindDialog(w.get()); // owned by the window, as at start-up
        w->show();
        QCoreApplication::processEvents();
    }
};

// Selects node and handles events until its text is in the editor: the note
// left is saved (its file already holds its bytes, or, after an edit, the edited
// text is written and synced) and the new one is loaded.
void switchTo(MainWindow& w, NoteNode* node, const QString& expected)
{
    w.m_tree->setCurrentItem(node);
    while (w.m_editor->toPlainText().size() != expected.size() || w.m_editor->toPlainText() != expected)
        QCoreApplication::processEvents();
}

void BM_NoteSwitch(benchmark::State& state)
{
    const bool edit = state.range(0) != 0;
    WindowNotebook book(20, 2048);
    const std::vector<NoteNode*> nodes = book.w->m_tree->nodesInOrder();
    NoteNode* pair[2] = {nodes[1], nodes[2]};
    QString texts[2];
    for (int i = 0; i < 2; ++i)
        texts[i] = decodeNote(synthetic::noteBytes(i + 2, 2048)).text;
    switchTo(*book.w, pair[0], texts[0]);
    int at = 0;
    for (auto _ : state) {
        if (edit) {
            // One character more or less, so every save writes.
            state.PauseTiming();
            QString& t = texts[at];
            t = t.endsWith(QLatin1Char('!')) ? t.chopped(1) : t + QLatin1Char('!');
            book.w->m_editor->setPlainText(t);
            book.w->m_editor->document()->setModified(true);
            state.ResumeTiming();
        }
        at ^= 1;
        switchTo(*book.w, pair[at], texts[at]);
    }
}
BENCHMARK(BM_NoteSwitch)->ArgName("edited")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Loading a giant note: arg 0 the shape (0 ordinary lines of 60 characters,
// 1 one line without a blank), arg 1 its size in MB. Timed: the switch to it
// (the note left is unchanged) until the note is loaded and the editor painted.
void BM_GiantNoteLoad(benchmark::State& state)
{
    const bool oneLine = state.range(0) != 0;
    const size_t size = size_t(state.range(1)) * 1'000'000;
    std::string bytes(size, 'x');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = !oneLine && i % 62 == 60 ? '\r' : !oneLine && i % 62 == 61 ? '\n' : char('a' + i % 26);
    TempDir dir;
    const DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    writeTreeFile(l.treePath, {{0, "Small", "Small.txt"}, {0, "Giant", "Giant.txt"}});
    dir.write("Text Files/Small.txt", "small");
    dir.write("Text Files/Giant.txt", bytes);
    MainWindow w(l, options, QStringList{});
    w.show();
    QCoreApplication::processEvents();
    const std::vector<NoteNode*> nodes = w.m_tree->nodesInOrder();
    for (auto _ : state) {
        w.m_tree->setCurrentItem(nodes[1]);
        QCoreApplication::processEvents();
        w.m_editor->repaint();
        state.PauseTiming();
        if (w.m_editor->document()->characterCount() < int(size / 2))
            state.SkipWithError("the giant note was not loaded");
        w.m_tree->setCurrentItem(nodes[0]);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Saved unchanged it keeps every byte; one character typed at its end adds that byte only.
    w.m_tree->setCurrentItem(nodes[1]);
    QCoreApplication::processEvents();
    w.m_editor->moveCursor(QTextCursor::End);
    w.m_editor->insertPlainText(QStringLiteral("!"));
    w.m_tree->setCurrentItem(nodes[0]);
    QCoreApplication::processEvents();
    if (dir.read("Text Files/Giant.txt") != bytes + "!")
        state.SkipWithError("the edited giant note was not saved exactly");
}
BENCHMARK(BM_GiantNoteLoad)
    ->ArgNames({"oneLine", "MB"})
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({0, 50})
    ->Args({1, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// ---- Tree commands on large trees ------------------------------------------

// A notebook of `nodes` nodes: the top-level node "Gone" with `deleted - 1`
// children, then the top-level node "Kept" with the rest as its children.
// With files, every node has a small note file.
struct LargeTree {
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    LargeTree(long long nodes, long long deleted, bool files)
    {
        std::vector<TreeRow> rows;
        rows.reserve(size_t(nodes));
        rows.push_back({0, "Gone", "Gone.txt"});
        for (long long i = 1; i < deleted; ++i)
            rows.push_back({1, "Gone " + std::to_string(i), "Gone " + std::to_string(i) + ".txt"});
        rows.push_back({0, "Kept", "Kept.txt"});
        for (long long i = deleted + 1; i < nodes; ++i)
            rows.push_back({1, "Kept " + std::to_string(i), "Kept " + std::to_string(i) + ".txt"});
        writeTreeFile(l.treePath, rows);
        // Without files the notes folder is there all the same, so every
        // note's file is looked for in it.
        std::filesystem::create_directories(l.textFilesPath);
        std::ofstream(l.textFilesPath + "Kept.txt", std::ios::binary) << "x";
        if (files)
            for (const TreeRow& r : rows)
                std::ofstream(l.textFilesPath + r.fileName, std::ios::binary) << "x";
        w = std::make_unique<MainWindow>(l, options, QStringList{});
        w->show();
        QCoreApplication::processEvents();
    }
};

// Delete of the first top-level node with its subtree, answered Yes.
void BM_DeleteSubtree(benchmark::State& state)
{
    qint64 maxGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LargeTree book(state.range(0), state.range(1), state.range(2) != 0);
        book.w->m_tree->setCurrentItem(book.w->m_tree->topLevelItem(0));
        QCoreApplication::processEvents();
        onNextModal([](QWidget* m) {
            if (auto* box = qobject_cast<QuestionBox*>(m))
                box->done(1);
        });
        // The longest time the window goes without handling events, seen by
        // a 10 ms timer.
        QElapsedTimer since;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] { maxGap = std::max(maxGap, since.restart()); });
        tick.start();
        since.start();
        state.ResumeTiming();
        book.w->treeCommands()->deleteNote();
        QCoreApplication::processEvents();
        state.PauseTiming();
        maxGap = std::max(maxGap, since.elapsed());
        tick.stop();
        if (book.w->m_tree->topLevelItemCount() != 1)
            state.SkipWithError("the subtree was not deleted");
        book.w.reset();
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = double(maxGap);
}
// The files go to the trash one by one, at the file system's pace; without
// files the figure is the tree's own work. (A million note files are left out:
// making them alone takes most of an hour here.)
BENCHMARK(BM_DeleteSubtree)
    ->ArgNames({"nodes", "deleted", "files"})
    ->Args({20001, 10000, 0})
    ->Args({20001, 10000, 1})
    ->Args({200001, 100000, 0})
    ->Args({200001, 100000, 1})
    ->Args({1000000, 500000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every tree command on a synthetic notebook of 10,000, 100,000 and 1,000,000
// nodes without note files, plus a run of 1,000 nodes "Run", "Run2", ...
// below the last top-level node: the cost of each grows with the tree, never
// with its square. Timed: the command through the real window up to its end,
// events handled. The tree file is written where the command writes it
// (fsync included).
enum class TreeCommand { New, Rename, RenameChoice, DeleteLeaf, Drop, Expand, FindAll, Merge, Switch };
const char* const treeCommandNames[] = {"New",  "Rename",  "RenameChoice", "DeleteLeaf", "Drop",
                                        "Expand", "FindAll", "Merge",        "Switch"};

struct CommandTree {
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::vector<TreeRow> rows;
    std::unique_ptr<MainWindow> w;

    explicit CommandTree(long long nodes)
    {
        rows = synthetic::rows(nodes - 1001);
        rows.push_back({0, "Runs", "Runs.txt"});
        for (int i = 1; i <= 1000; ++i)
            rows.push_back({1, "Run", i == 1 ? "Run.txt" : "Run" + std::to_string(i) + ".txt"});
        writeTreeFile(l.treePath, rows);
        w = std::make_unique<MainWindow>(l, options, QStringList{});
        w->m_findDialog = new FindDialog(w.get());
        w->show();
        QCoreApplication::processEvents();
    }
    NoteTree* tree() const { return w->m_tree; }
    NoteNode* top(int i) const { return NoteTree::nodeOf(tree()->topLevelItem(i)); }
    void settle() const
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

void BM_TreeCommand(benchmark::State& state)
{
    const auto command = TreeCommand(state.range(0));
    CommandTree book(state.range(1));
    NoteTree* tree = book.tree();
    FindDialog* find = book.w->m_findDialog;
    if (command == TreeCommand::FindAll) {
        book.w->showFindDialog();
        find->m_allFilesBox->setChecked(true);
        find->m_searchBox->setEditText(QStringLiteral("absentword"));
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        NoteNode* last = book.top(tree->topLevelItemCount() - 1);
        const bool renaming = command == TreeCommand::Rename || command == TreeCommand::RenameChoice;
        tree->setCurrentItem(book.top(renaming ? 1 : round % 2));
        book.settle();
        std::string merged;
        if (command == TreeCommand::Merge) {
            // Another program renames one note in the tree file.
            std::vector<TreeRow> theirs = tree->rows();
            theirs[size_t(round)].caption += " (theirs)";
            merged = theirs[size_t(round)].caption;
            QTest::qWait(20); // a new time stamp
            writeTreeFile(book.l.treePath, theirs);
            QTest::qWait(50); // the watch has seen it
        }
        state.ResumeTiming();
        switch (command) {
        case TreeCommand::New:
            book.w->treeCommands()->newNote();
            tree->endCaptionEdit();
            break;
        case TreeCommand::Rename: {
            // Into the taken run: "Run1001.txt" is the first free name.
            NoteNode* n = book.top(1);
            tree->editCaption(n);
            tree->captionEditor()->setText(QStringLiteral("Run"));
            tree->endCaptionEdit();
            break;
        }
        case TreeCommand::RenameChoice: {
            // The choice of the free name alone, as the rename makes it.
            NoteNode* n = book.top(1);
            const std::string name = freeFileName(fileNameBase("Run"), book.l.textFilesPath,
                                                  [&](const std::string& s) { return tree->fileNameHeldByOtherNode(s, n); });
            benchmark::DoNotOptimize(name);
            break;
        }
        case TreeCommand::DeleteLeaf: {
            NoteNode* leaf = NoteTree::nodeOf(last->child(last->childCount() - 1));
            tree->setCurrentItem(leaf);
            // Yes, as soon as the question's own event loop runs.
            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<QuestionBox*>(QApplication::activeModalWidget()))
                    box->done(1);
            });
            book.w->treeCommands()->deleteNote();
            break;
        }
        case TreeCommand::Drop:
            // The selected top-level node dropped on empty space: to the end.
            tree->setDropTarget(nullptr);
            book.w->treeCommands()->drop(tree, -1, -1, 0, CursorNodeInsert);
            break;
        case TreeCommand::Expand:
            // A top-level node opened with every node below it.
            tree->expandRecursively(tree->indexFromItem(book.top(0)));
            break;
        case TreeCommand::FindAll:
            QTest::mouseClick(find->m_findNextButton, Qt::LeftButton);
            break;
        case TreeCommand::Merge:
            book.w->notebookSync()->settleNow();
            break;
        case TreeCommand::Switch:
            tree->setCurrentItem(book.top(2 + round % 2));
            break;
        }
        book.settle();
        state.PauseTiming();
        bool done = true;
        switch (command) {
        case TreeCommand::Rename:
            done = book.top(1)->record.fileName == "Run1001.txt";
            break;
        case TreeCommand::FindAll:
            done = find->statusText() == QStringLiteral(" text not found - searched all files");
            break;
        case TreeCommand::Merge:
            done = tree->rows()[size_t(round)].caption == merged;
            break;
        case TreeCommand::Expand:
            done = book.top(0)->isExpanded();
            tree->collapseAll();
            break;
        default:
            break;
        }
        if (!done) {
            state.SkipWithError("the command did not do its work");
            break;
        }
        state.ResumeTiming();
    }
    state.SetLabel(treeCommandNames[state.range(0)]);
}
BENCHMARK(BM_TreeCommand)
    ->ArgNames({"command", "nodes"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// ---- Dates -----------------------------------------------------------------

void BM_FormatStamp(benchmark::State& state)
{
    const FormatSettings s;
    Moment m;
    m.year = 2024;
    m.month = 2;
    m.day = 29;
    m.hour = 13;
    m.minute = 5;
    m.second = 9;
    m.dayOfWeek = 4;
    const std::string pattern = "dddd, mmmm d, yyyy 'at' hh:nn:ss ampm";
    for (auto _ : state) {
        std::string out = formatStamp(pattern, m, s);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FormatStamp);

// ---- Printing --------------------------------------------------------------

void BM_PrintNoteFile(benchmark::State& state)
{
    TempDir dir;
    std::string note;
    for (int i = 1; i <= 10000; ++i)
        note += "Line " + std::to_string(i) + ": a line long enough to be wrapped once on the page, "
                "since the test printer's characters are ten pixels wide and its page is narrow.\r\n";
    dir.write("Long.txt", note);
    const PrintOptions opt = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"}).print;
    for (auto _ : state) {
        TestPrintDevice device;
        TestProgress progress;
        if (printNoteFile(dir.file("Long.txt"), "Long", opt, &device, progress) != PrintOutcome::Printed)
            state.SkipWithError("not printed");
        state.counters["pages"] = device.pages;
    }
}
BENCHMARK(BM_PrintNoteFile)->Unit(benchmark::kMillisecond);

// A note of one 100,000-character line on the real printer (a PDF file at
// 1200 dpi, the default print font): with words (range 1) or as one unbroken
// run of letters (range 0). Fitting each piece costs what fits on a line,
// not the rest of the line, so the whole job is linear in the line's length.
void BM_PrintLongLine(benchmark::State& state)
{
    TempDir dir;
    std::string line;
    const std::string word = state.range(0) ? "quill " : "quillet";
    while (line.size() < 100000)
        line += word;
    line.resize(100000);
    dir.write("Line.txt", line);
    const PrintOptions opt = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"}).print;
    for (auto _ : state) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(dir.file("out.pdf")));
        printer->setPageSize(QPageSize(QPageSize::A4));
        PrinterDevice device(std::move(printer));
        TestProgress progress;
        if (printNoteFile(dir.file("Line.txt"), "Line", opt, &device, progress) != PrintOutcome::Printed)
            state.SkipWithError("not printed");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PrintLongLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// ---- Find ------------------------------------------------------------------

// The system's load average over the last minute.
double loadAverage()
{
    double load = -1;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// "Search all files" for a word no note holds, through the real dialog, beside
// grep over the same notes in the same run: `grep -rF --count` reads every file
// of "Text Files" once, as the search must. Both run once untimed first, so
// both read from the page cache. A timer firing every 10 ms shows how long the
// window went without handling events. Counters: grep_ms (grep's mean time),
// ratio (the search's mean time over grep's), max_gap_ms, load (the load
// average at the start: above 1 the run records nothing).
void BM_FindAllFilesNoMatch(benchmark::State& state)
{
    // Other work on the machine slows grep's reads far more than the search's
    // decoding: the two are compared on an idle machine only.
    const double load = loadAverage();
    state.counters["load"] = load;
    if (load > 1.0 && qEnvironmentVariableIsEmpty("QUILLET_BENCH_ANY_LOAD")) {
        state.SkipWithError(qPrintable(QStringLiteral("the load average is %1, above 1: no figure is recorded "
                                                      "(QUILLET_BENCH_ANY_LOAD=1 records one all the same)")
                                           .arg(load)));
        for (auto _ : state) {
        }
        return;
    }
    WindowNotebook book(state.range(0), 2048);
    FindDialog* f = book.w->m_findDialog;
    book.w->showFindDialog();
    f->m_allFilesBox->setChecked(true);
    const QString word = QStringLiteral("absentword");
    f->m_searchBox->setEditText(word);
    const QString notes = QString::fromStdString(book.l.textFilesPath);
    const QString grepOut = QString::fromStdString(book.dir.file("grep.out"));
    auto grep = [&] {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.setStandardOutputFile(grepOut);
        p.start(QStringLiteral("grep"), {QStringLiteral("-rF"), QStringLiteral("--count"), word, notes});
        p.waitForFinished(-1);
        const qint64 ns = t.nsecsElapsed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 1) // 1: no line matched
            state.SkipWithError("grep failed");
        return double(ns) / 1e6;
    };
    grep();
    QTest::mouseClick(f->m_findNextButton, Qt::LeftButton);
    qint64 maxGap = 0;
    double searchMs = 0, grepMs = 0;
    for (auto _ : state) {
        QElapsedTimer since, all;
        since.start();
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] { maxGap = std::max(maxGap, since.restart()); });
        tick.start();
        all.start();
        QTest::mouseClick(f->m_findNextButton, Qt::LeftButton);
        const qint64 ns = all.nsecsElapsed();
        maxGap = std::max(maxGap, since.elapsed());
        tick.stop();
        state.SetIterationTime(double(ns) / 1e9);
        searchMs += double(ns) / 1e6;
        if (f->statusText() != QStringLiteral(" text not found - searched all files"))
            state.SkipWithError(qPrintable(QStringLiteral("unexpected status: ") + f->statusText()));
        grepMs += grep();
    }
    state.counters["max_gap_ms"] = double(maxGap);
    state.counters["grep_ms"] = grepMs / double(state.iterations());
    state.counters["ratio"] = searchMs / grepMs;
}
BENCHMARK(BM_FindAllFilesNoMatch)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Deleted notes go to a trash of the run's own, never the user's.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
