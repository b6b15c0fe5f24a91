// Saves the tree and a note over and over, switching between two contents,
// with the program's own storage code, until it is killed. It writes "R" to
// its output once it is about to start and "." after each tree and note pair.
// Usage: quillet_torture_writer <notebook folder/> <0 or 1: the first content>
// With "rename" as a third argument it renames a note back and forth instead,
// as the tree's caption edit does, starting from the name the tree holds.
#include "core/platform/FileSystem.h"
#include "core/storage/NoteFile.h"
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "torture/TortureContent.h"

#include <cstdio>
#include <exception>
#include <string>

#include <unistd.h>

namespace {

int renameForever(const std::string& folder)
{
    const std::string tree = folder + "ztree.dat", textFiles = folder + "Text Files/";
    const TreeLoad start = readTreeFile(tree);
    if (start.rows.empty())
        return 2;
    int which = start.rows.back().fileName == tortureRenameNames[0] ? 0 : 1;
    if (::write(1, "R", 1) != 1)
        return 2;
    try {
        for (;;) {
            const int next = 1 - which;
            // A name left by a rename cut short is named by no node: it goes.
            removeFile(textFiles + tortureRenameNames[next]);
            renameNoteFile(textFiles, tortureRenameNames[which], tortureRenameNames[next], false, false,
                           [&] { writeTreeFile(tree, tortureRenameTree(next)); });
            if (::write(1, ".", 1) != 1)
                return 2;
            which = next;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "torture writer: %s\n", e.what());
        return 3;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "rename"))
        return 2;
    const std::string folder = argv[1];
    if (argc == 4)
        return renameForever(folder);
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
