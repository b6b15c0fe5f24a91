// What Qt's text classes cost for one long line held as one block: the
// reason the editor holds a line longer than LongLineBlockLength as several
// blocks (core/layout/LongLines). Arguments: the line's length in characters,
// blanks (1: words of five letters, 0: one run of letters) and wrap (1: word
// wrap at 800 pixels, the editor's WrapAtWordBoundaryOrAnywhere; 0: one row).
//   quillet_bench --benchmark_filter='LongBlock'
#include <QFont>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

QString longLine(qsizetype length, bool blanks)
{
    QString s(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        s[i] = blanks && i % 6 == 5 ? QChar(u' ') : QChar(char16_t(u'a' + i % 26));
    return s;
}

// The bytes malloc has handed out and not had back.
size_t allocatedBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// One QTextLayout over the line, laid out whole, as the editor lays out a block.
void BM_LongBlockLayout(benchmark::State& state)
{
    const QString text = longLine(state.range(0), state.range(1) != 0);
    const bool wrap = state.range(2) != 0;
    const QFont font(QStringLiteral("Courier New"), 10);
    size_t memory = 0;
    for (auto _ : state) {
        const size_t before = allocatedBytes();
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        // Kept after the layout, so the memory it took while it was made can
        // be read; the editor frees it then.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        int rows = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(800);
            ++rows;
        }
        layout.endLayout();
        memory = allocatedBytes() - before;
        state.counters["rows"] = rows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["memory_MB"] = double(memory) / (1 << 20);
}
BENCHMARK(BM_LongBlockLayout)
    ->ArgNames({"chars", "blanks", "wrap"})
    ->ArgsProduct({{4096, 16384, 65536, 262144, 1048576}, {1}, {0, 1}})
    ->ArgsProduct({{4096, 16384, 65536, 262144, 1048576}, {0}, {0}})
    ->ArgsProduct({{4096, 16384, 65536, 262144}, {0}, {1}}) // grows with the square: 1M takes a minute
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A character typed into the line in a shown editor, and the repaint: the
// editor lays out the whole block again at every key.
void BM_LongBlockKeystroke(benchmark::State& state)
{
    QPlainTextEdit editor;
    editor.setFont(QFont(QStringLiteral("Courier New"), 10));
    editor.resize(900, 700);
    editor.setLineWrapMode(state.range(2) != 0 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor.show();
    editor.setPlainText(longLine(state.range(0), state.range(1) != 0));
    editor.repaint();
    QTextCursor c = editor.textCursor();
    c.setPosition(int(state.range(0) / 2));
    editor.setTextCursor(c);
    for (auto _ : state) {
        QTest::keyClick(&editor, Qt::Key_X);
        editor.repaint();
    }
}
BENCHMARK(BM_LongBlockKeystroke)
    ->ArgNames({"chars", "blanks", "wrap"})
    ->ArgsProduct({{4096, 16384, 65536, 262144, 1048576}, {1}, {0, 1}})
    ->ArgsProduct({{4096, 16384, 65536, 262144, 1048576}, {0}, {0}})
    ->ArgsProduct({{4096, 16384, 65536, 262144}, {0}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
