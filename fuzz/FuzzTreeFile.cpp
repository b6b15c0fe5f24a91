// libFuzzer target for the tree file: any bytes as "ztree.dat", read as the
// main window reads it at start-up (readTreeFile, then makeFileNamesSafe).
// Beyond crashes and sanitizer reports it stops on:
//   - a file name after makeFileNamesSafe that names anything but a file
//     directly inside "Text Files/", judged by the path the system would see;
//   - rows that are not a pre-order (a depth more than one below the row before);
//   - rows that do not survive being written and read back unchanged.
#include "core/storage/TreeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Scratch {
    std::string dir;
    Scratch()
    {
        char pattern[] = "/tmp/quillet-fuzz-tree-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        dir = std::string(pattern) + "/";
        std::filesystem::create_directory(dir + "Text Files");
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void writeAll(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
}

// The path the system sees stops at the first NUL byte. It must be the text
// folder followed by exactly one name that is neither "." nor "..". Either
// slash counts as a separator, as it would on Windows.
bool staysInTextFolder(const std::string& textFiles, const std::string& fileName)
{
    const std::string seen = std::string((textFiles + fileName).c_str());
    if (seen.compare(0, textFiles.size(), textFiles) != 0)
        return false;
    const std::string name = seen.substr(textFiles.size());
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

void finding(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "FINDING: %s: ", what);
    for (unsigned char c : detail)
        std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Scratch scratch;
    const std::string tree = scratch.dir + "ztree.dat";
    const std::string textFiles = scratch.dir + "Text Files/";
    writeAll(tree, data, size);

    TreeLoad load = readTreeFile(tree);
    for (size_t i = 0; i < load.rows.size(); ++i) {
        const int max = i == 0 ? 0 : load.rows[i - 1].depth + 1;
        if (load.rows[i].depth < 0 || load.rows[i].depth > max)
            finding("not a pre-order at row", std::to_string(i));
    }

    makeFileNamesSafe(load.rows, textFiles);
    for (const TreeRow& row : load.rows)
        if (!staysInTextFolder(textFiles, row.fileName))
            finding("file name leaves the text folder", row.fileName);

    // encodeTree gives writeTreeFile's bytes without its two syncs, which
    // would slow the fuzzer fifty times.
    const std::string again = encodeTree(load.rows);
    writeAll(tree, reinterpret_cast<const uint8_t*>(again.data()), again.size());
    const TreeLoad back = readTreeFile(tree);
    if (!back.complete || back.rows != load.rows)
        finding("rows changed when written and read back", std::to_string(back.rows.size()));
    return 0;
}
