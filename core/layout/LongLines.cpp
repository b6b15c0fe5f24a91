/*
 * Splits overlong lines into blocks and joins them again. blockEnd alone chooses each cut, for
 * both splitLongLines and longLineCuts, so the two agree for the same line and length. A cut adds
 * a "\n" to the text and records the number of the block after it; joinLongLines counts the "\n"s
 * the same way and drops the recorded ones.
 */
#include "core/layout/LongLines.h"

#include <algorithm>

namespace {

// Where a block that starts at from should end, in a line that ends at lineEnd.
qsizetype blockEnd(QStringView text, qsizetype from, qsizetype lineEnd, int blockLength)
{
    if (lineEnd - from <= blockLength)
        return lineEnd;
    const qsizetype limit = from + blockLength;
    // With a blockLength of 8 this tries i = 8 and 7, so "abcdefg hij" is cut at 8 and the blank
    // stays with the first block.
    for (qsizetype i = limit; i > limit - blockLength / 4; --i) {
        const QChar c = text[i - 1];
        if (c == u' ' || c == u'\t')
            return i;
    }
    // No blank: the cut goes anywhere, but not inside a surrogate pair nor
    // before a mark that belongs to the character before it.
    qsizetype at = limit;
    // Stopping at from + 1 leaves at least one character in the block, without which the callers'
    // loops would not advance. text[at] is in range because limit lies before lineEnd here.
    while (at > from + 1 && (text[at].isLowSurrogate() || text[at].isMark() || text[at] == QChar(0x200D) || text[at - 1] == QChar(0x200D)))
        --at;
    return at;
}

} // namespace

LongLineBlocks splitLongLines(const QString& text, int blockLength)
{
    // With a length of 1, a surrogate pair could not fit in a block.
    blockLength = std::max(blockLength, 2);
    LongLineBlocks out;
    const qsizetype size = text.size();
    // The common case costs one scan and no copy.
    bool anyLong = false;
    for (qsizetype from = 0; from <= size && !anyLong;) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = size;
        anyLong = end - from > blockLength;
        from = end + 1;
    }
    if (!anyLong) {
        out.text = text;
        return out;
    }

    // An estimate only: blocks cut early at a blank need more separators, and the string then
    // grows.
    out.text.reserve(size + size / blockLength + 1);
    int block = 0;
    for (qsizetype from = 0; from <= size;) {
        qsizetype lineEnd = text.indexOf(u'\n', from);
        if (lineEnd < 0)
            lineEnd = size;
        for (qsizetype start = from;;) {
            const qsizetype end = blockEnd(text, start, lineEnd, blockLength);
            out.text.append(QStringView(text).mid(start, end - start));
            if (end == lineEnd)
                break;
            out.text.append(u'\n');
            // Blocks count from 0, so the first cut of a text's first line records 1.
            out.continuations.push_back(++block);
            start = end;
        }
        if (lineEnd == size)
            break;
        out.text.append(u'\n');
        ++block;
        from = lineEnd + 1;
    }
    return out;
}

std::vector<qsizetype> longLineCuts(QStringView line, int blockLength)
{
    blockLength = std::max(blockLength, 2);
    std::vector<qsizetype> cuts;
    for (qsizetype start = 0;;) {
        const qsizetype end = blockEnd(line, start, line.size(), blockLength);
        if (end == line.size())
            return cuts;
        cuts.push_back(end);
        start = end;
    }
}

QString joinLongLines(const LongLineBlocks& blocks)
{
    if (blocks.continuations.empty())
        return blocks.text;
    QString out;
    out.reserve(blocks.text.size());
    auto next = blocks.continuations.begin();
    int block = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = blocks.text.indexOf(u'\n', from);
        if (end < 0) {
            out.append(QStringView(blocks.text).mid(from));
            break;
        }
        out.append(QStringView(blocks.text).mid(from, end - from));
        ++block;
        // One iterator is enough because the numbers ascend.
        if (next != blocks.continuations.end() && *next == block)
            ++next;
        else
            out.append(u'\n');
        from = end + 1;
    }
    return out;
}
