// Saves the tree and a note over and over, switching between two contents,
// with the program's own storage code, until it is killed. It writes "R" to
// its output once it is about to start and "." after each tree and note pair.
// Usage: quillet_torture_writer <notebook folder/> <0 or 1: the first content>
#include "storage/NFile.h"
#include "storage/NNoteText.h"
#include "storage/NTreeData.h"
#include "torture/TortureContent.h"

#include <cstdio>
#include <exception>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string Folder = argv[1];
    int Which = std::stoi(argv[2]) % 2;
    const std::vector<TTreeRow> Trees[2] = {TortureTree(0), TortureTree(1)};
    const std::string Notes[2] = {TortureNote(0), TortureNote(1)};
    const std::string Tree = Folder + "ztree.dat", Note = Folder + "Text Files/" + TortureNoteName;
    if (::write(1, "R", 1) != 1)
        return 2;
    try {
        for (;;) {
            WriteTreeFile(Tree, Trees[Which]);
            WriteNoteFile(Note, Notes[Which]);
            if (::write(1, ".", 1) != 1)
                return 2;
            Which = 1 - Which;
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "torture writer: %s\n", E.what());
        return 3;
    }
}
