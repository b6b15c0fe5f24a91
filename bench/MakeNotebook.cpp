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
    const std::string folder = std::string(argv[1]) + "/";
    const long long n = std::atoll(argv[2]);
    const size_t noteSize = argc > 3 ? size_t(std::atoll(argv[3])) : 2048;
    const std::vector<TreeRow> rows = synthetic::rows(n);
    std::filesystem::create_directories(folder + "Text Files");
    for (size_t i = 0; i < rows.size(); ++i)
        std::ofstream(folder + "Text Files/" + rows[i].fileName, std::ios::binary | std::ios::trunc)
            << synthetic::noteBytes(static_cast<long long>(i + 1), noteSize);
    writeTreeFile(folder + "ztree.dat", rows);
    int maxDepth = 0;
    for (const TreeRow& r : rows)
        maxDepth = std::max(maxDepth, r.depth + 1);
    std::printf("%zu nodes, %d levels deep at most\n", rows.size(), maxDepth);
    return 0;
}
