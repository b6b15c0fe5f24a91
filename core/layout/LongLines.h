// How a note's overlong lines are held in the editor. The editor lays out each
// of its blocks whole, at a cost that grows faster than the block's length, so
// a line of megabytes would freeze it. A line longer than LongLineBlockLength is
// therefore held as several blocks: the first, and continuation blocks that
// follow it with no line end in the note. The note's text is never changed:
// joining the blocks gives back exactly the characters that were split.
#pragma once
#include <QString>

#include <vector>

constexpr int LongLineBlockLength = 8192;

struct LongLineBlocks {
    QString text;                    // the blocks, separated by "\n"
    std::vector<int> continuations;  // numbers of the blocks that continue the line before, ascending
};

// Splits every line (lines end in "\n") longer than blockLength into blocks of
// at most blockLength characters. A block ends after a blank in its last
// quarter when there is one, so words stay whole where they can; a surrogate
// pair is never cut, nor a letter from the marks that follow it. A text without such a line comes back unchanged.
LongLineBlocks splitLongLines(const QString& text, int blockLength = LongLineBlockLength);

// The inverse: the blocks joined, "\n" before each block that starts a line.
QString joinLongLines(const LongLineBlocks& blocks);

// Where splitLongLines cuts one line (no "\n" in it): the offsets at which
// its blocks after the first begin; none for a line that fits one block.
std::vector<qsizetype> longLineCuts(QStringView line, int blockLength = LongLineBlockLength);
