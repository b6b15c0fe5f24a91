// Saves the tree and a note over and over, switching between two contents,
// with the program's own storage code, until it is killed. It writes "R" to
// its output once it is about to start and "." after each tree and note pair.
// Usage: quillet_torture_writer <notebook folder/> <0 or 1: the first content>
#include "core/storage/NoteFile.h"
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "torture/TortureContent.h"

#include <cstdio>
#include <exception>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string folder = argv[1];
    int which = std::stoi(argv[2]) % 2;
    const std::vector<TreeRow> trees[2] = {tortureTree(0), tortureTree(1)};
    const std::string notes[2] = {tortureNote(0), tortureNote(1)};
    const std::string tree = folder + "ztree.dat", note = folder + "Text Files/" + tortureNoteName;
    if (::write(1, "R", 1) != 1)
        return 2;
    try {
        for (;;) {
            writeTreeFile(tree, trees[which]);
            writeNoteFile(note, notes[which]);
            if (::write(1, ".", 1) != 1)
                return 2;
            which = 1 - which;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "torture writer: %s\n", e.what());
        return 3;
    }
}
