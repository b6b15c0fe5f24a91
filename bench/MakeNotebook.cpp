// Writes a synthetic notebook into a program folder: the tree file through the
// program's own writer, and one note file per node.
//   quillet_make_notebook <folder> <nodes> [note bytes]
#include "SyntheticNotebook.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <nodes> [note bytes]\n", argv[0]);
        return 2;
    }
    const std::string Folder = std::string(argv[1]) + "/";
    const long long N = std::atoll(argv[2]);
    const size_t NoteSize = argc > 3 ? size_t(std::atoll(argv[3])) : 2048;
    const std::vector<TTreeRow> Rows = Synthetic::Rows(N);
    std::filesystem::create_directories(Folder + "Text Files");
    for (size_t I = 0; I < Rows.size(); ++I)
        std::ofstream(Folder + "Text Files/" + Rows[I].FileName, std::ios::binary | std::ios::trunc)
            << Synthetic::NoteBytes(static_cast<long long>(I + 1), NoteSize);
    WriteTreeFile(Folder + "ztree.dat", Rows);
    int MaxDepth = 0;
    for (const TTreeRow& R : Rows)
        MaxDepth = std::max(MaxDepth, R.Depth + 1);
    std::printf("%zu nodes, %d levels deep at most\n", Rows.size(), MaxDepth);
    return 0;
}
