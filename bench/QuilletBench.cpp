// Benchmarks of the paths a large notebook leans on: the record file, the tree
// file, the tree control, switching notes in the real window, the date stamp,
// the print layout and the all-notes find walk. Window benchmarks run on the
// offscreen platform, in one QApplication made in main.
//   quillet_bench [--benchmark_filter=...] [--benchmark_repetitions=N]
#include "SyntheticNotebook.h"
#include "support/TempDir.h"
#include "support/TestPrintDevice.h"

#include "app/NPaths.h"
#include "controls/NBtn.h"
#include "controls/NTreeCtl.h"
#include "print/NPrint.h"
#include "storage/NFile.h"
#include "storage/NNoteText.h"
#include "storage/NOptions.h"
#include "storage/NTreeData.h"
#include "ui/WCommon.h"
#include "ui/dialogs/WFind.h"
#include "ui/main/NDateTime.h"
#include "ui/main/WMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// ---- The record file -------------------------------------------------------

constexpr int StringCount = 10000;
const std::string Sample = "Note 12345.txt and some caption bytes";

void BM_NFileWriteStrings(benchmark::State& State)
{
    TTempDir Dir;
    const std::string Path = Dir.File("strings.dat");
    for (auto _ : State) {
        TNFile F;
        F.CreateAlways = true;
        F.Open(Path);
        for (int I = 0; I < StringCount; ++I)
            F.Write(Sample);
        F.Close();
    }
    State.SetItemsProcessed(State.iterations() * StringCount);
}
BENCHMARK(BM_NFileWriteStrings)->Unit(benchmark::kMicrosecond);

void BM_NFileReadStrings(benchmark::State& State)
{
    TTempDir Dir;
    const std::string Path = Dir.File("strings.dat");
    {
        TNFile F;
        F.CreateAlways = true;
        F.Open(Path);
        for (int I = 0; I < StringCount; ++I)
            F.Write(Sample);
        F.Close();
    }
    for (auto _ : State) {
        TNFile F;
        F.OpenExisting = true;
        F.Open(Path);
        std::string S;
        while (!F.eof())
            F.Read(S);
        F.Close();
        benchmark::DoNotOptimize(S);
    }
    State.SetItemsProcessed(State.iterations() * StringCount);
}
BENCHMARK(BM_NFileReadStrings)->Unit(benchmark::kMicrosecond);

// ---- The tree file ---------------------------------------------------------

// Includes the fsync of the file and of its folder: that is the crash safety.
void BM_WriteTreeFile(benchmark::State& State)
{
    TTempDir Dir;
    const std::vector<TTreeRow> Rows = Synthetic::Rows(State.range(0));
    for (auto _ : State)
        WriteTreeFile(Dir.File("ztree.dat"), Rows);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_WriteTreeFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadTreeFile(benchmark::State& State)
{
    TTempDir Dir;
    WriteTreeFile(Dir.File("ztree.dat"), Synthetic::Rows(State.range(0)));
    for (auto _ : State) {
        TTreeLoad Load = ReadTreeFile(Dir.File("ztree.dat"));
        if (!Load.Complete || Load.Rows.size() != size_t(State.range(0)))
            State.SkipWithError("tree file not read whole");
        benchmark::DoNotOptimize(Load);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReadTreeFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- The tree control ------------------------------------------------------

// The rows into a shown, empty tree control, up to its first layout and paint.
void BM_TreeCtrlSetRows(benchmark::State& State)
{
    const std::vector<TTreeRow> Rows = Synthetic::Rows(State.range(0));
    TNTreeCtrl Tree;
    Tree.resize(200, 400);
    Tree.show();
    for (auto _ : State) {
        Tree.SetRows(Rows);
        Tree.setCurrentItem(Tree.topLevelItem(0));
        Tree.repaint();
        QCoreApplication::processEvents();
        State.PauseTiming();
        Tree.clear();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_TreeCtrlSetRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Tearing a full tree down, as the window does at exit.
void BM_TreeCtrlClear(benchmark::State& State)
{
    const std::vector<TTreeRow> Rows = Synthetic::Rows(State.range(0));
    TNTreeCtrl Tree;
    Tree.show();
    for (auto _ : State) {
        State.PauseTiming();
        Tree.SetRows(Rows);
        QCoreApplication::processEvents();
        State.ResumeTiming();
        Tree.clear();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_TreeCtrlClear)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TreeCtrlRows(benchmark::State& State)
{
    TNTreeCtrl Tree;
    Tree.SetRows(Synthetic::Rows(State.range(0)));
    for (auto _ : State) {
        std::vector<TTreeRow> Rows = Tree.Rows();
        benchmark::DoNotOptimize(Rows);
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_TreeCtrlRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- The main window -------------------------------------------------------

// A shown main window over a synthetic notebook with every note written.
struct TWindowNotebook {
    TTempDir Dir;
    TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::vector<TTreeRow> Rows;
    std::unique_ptr<TFMain> W;

    TWindowNotebook(long long Nodes, size_t NoteBytes)
    {
        Rows = Synthetic::Rows(Nodes);
        WriteTreeFile(L.TreePath, Rows);
        for (size_t I = 0; I < Rows.size(); ++I)
            Dir.Write("Text Files/" + Rows[I].FileName, Synthetic::NoteBytes(static_cast<long long>(I + 1), NoteBytes));
        W = std::make_unique<TFMain>(L, Options, QStringList{});
        W->FFind = new TFFind(W.get()); // owned by the window, as at start-up
        W->show();
        QCoreApplication::processEvents();
    }
};

// Selects Node and handles events until its text is in the editor: the note
// left is saved (its file already holds its bytes, or, with Edit, an edited
// text is written and synced) and the new one is loaded.
void SwitchTo(TFMain& W, TNode* Node, const QString& Expected)
{
    W.TV->setCurrentItem(Node);
    while (W.RE->toPlainText().size() != Expected.size() || W.RE->toPlainText() != Expected)
        QCoreApplication::processEvents();
}

void BM_NoteSwitch(benchmark::State& State)
{
    const bool Edit = State.range(0) != 0;
    TWindowNotebook Book(20, 2048);
    const std::vector<TNode*> Nodes = Book.W->TV->NodesInOrder();
    TNode* Pair[2] = {Nodes[1], Nodes[2]};
    QString Texts[2];
    for (int I = 0; I < 2; ++I)
        Texts[I] = DecodeNote(Synthetic::NoteBytes(I + 2, 2048)).Text;
    SwitchTo(*Book.W, Pair[0], Texts[0]);
    int At = 0;
    for (auto _ : State) {
        if (Edit) {
            // One character more or less, so every save writes.
            State.PauseTiming();
            QString& T = Texts[At];
            T = T.endsWith(QLatin1Char('!')) ? T.chopped(1) : T + QLatin1Char('!');
            Book.W->RE->setPlainText(T);
            Book.W->RE->document()->setModified(true);
            State.ResumeTiming();
        }
        At ^= 1;
        SwitchTo(*Book.W, Pair[At], Texts[At]);
    }
}
BENCHMARK(BM_NoteSwitch)->ArgName("edited")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Dates -----------------------------------------------------------------

void BM_FormatStamp(benchmark::State& State)
{
    const TFormatSettings S;
    TMoment M;
    M.Year = 2024;
    M.Month = 2;
    M.Day = 29;
    M.Hour = 13;
    M.Minute = 5;
    M.Second = 9;
    M.DayOfWeek = 4;
    const std::string Pattern = "dddd, mmmm d, yyyy 'at' hh:nn:ss ampm";
    for (auto _ : State) {
        std::string Out = FormatStamp(Pattern, M, S);
        benchmark::DoNotOptimize(Out);
    }
}
BENCHMARK(BM_FormatStamp);

// ---- Printing --------------------------------------------------------------

void BM_PrintNoteFile(benchmark::State& State)
{
    TTempDir Dir;
    std::string Note;
    for (int I = 1; I <= 10000; ++I)
        Note += "Line " + std::to_string(I) + ": a line long enough to be wrapped once on the page, "
                "since the test printer's characters are ten pixels wide and its page is narrow.\r\n";
    Dir.Write("Long.txt", Note);
    const TOptPrn Opt = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"}).Print;
    for (auto _ : State) {
        TTestPrintDevice Device;
        TTestProgress Progress;
        if (PrintNoteFile(Dir.File("Long.txt"), "Long", Opt, &Device, Progress) != TPrintOutcome::Printed)
            State.SkipWithError("not printed");
        State.counters["pages"] = Device.Pages;
    }
}
BENCHMARK(BM_PrintNoteFile)->Unit(benchmark::kMillisecond);

// ---- Find ------------------------------------------------------------------

// "Search all files" for a word no note holds, through the real dialog: every
// note is selected, saved unchanged and loaded once. A timer firing every 10 ms
// shows how long the window went without handling events.
void BM_FindAllFilesNoMatch(benchmark::State& State)
{
    TWindowNotebook Book(State.range(0), 8192);
    TFFind* F = Book.W->FFind;
    Book.W->Find1Click();
    F->CB3->setChecked(true);
    F->TextBox->setEditText(QStringLiteral("absentword"));
    qint64 MaxGap = 0;
    for (auto _ : State) {
        QElapsedTimer Since;
        Since.start();
        QTimer Tick;
        Tick.setInterval(10);
        QObject::connect(&Tick, &QTimer::timeout, [&] { MaxGap = std::max(MaxGap, Since.restart()); });
        Tick.start();
        QTest::mouseClick(F->Btn1, Qt::LeftButton);
        MaxGap = std::max(MaxGap, Since.elapsed());
        if (F->StatusText() != QStringLiteral(" text not found - searched all files"))
            State.SkipWithError(qPrintable(QStringLiteral("unexpected status: ") + F->StatusText()));
    }
    State.counters["max_gap_ms"] = double(MaxGap);
}
BENCHMARK(BM_FindAllFilesNoMatch)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
