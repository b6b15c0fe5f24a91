// libFuzzer target for the tree file: any bytes as "ztree.dat", read as the
// main window reads it at start-up (ReadTreeFile, then MakeFileNamesSafe).
// Beyond crashes and sanitizer reports it stops on:
//   - a file name after MakeFileNamesSafe that names anything but a file
//     directly inside "Text Files/", judged by the path the system would see;
//   - rows that are not a pre-order (a depth more than one below the row before);
//   - rows that do not survive being written and read back unchanged.
#include "storage/NTreeData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct TScratch {
    std::string Dir;
    TScratch()
    {
        char Template[] = "/tmp/quillet-fuzz-tree-XXXXXX";
        if (!::mkdtemp(Template))
            std::abort();
        Dir = std::string(Template) + "/";
        std::filesystem::create_directory(Dir + "Text Files");
    }
    ~TScratch()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }
};

void WriteAll(const std::string& Path, const uint8_t* Data, size_t Size)
{
    FILE* F = std::fopen(Path.c_str(), "wb");
    if (!F || std::fwrite(Data, 1, Size, F) != Size || std::fclose(F) != 0)
        std::abort();
}

// The path the system sees stops at the first NUL byte. It must be the text
// folder followed by exactly one name that is neither "." nor "..". Either
// slash counts as a separator, as it would on Windows.
bool StaysInTextFolder(const std::string& TextFiles, const std::string& FileName)
{
    const std::string Seen = std::string((TextFiles + FileName).c_str());
    if (Seen.compare(0, TextFiles.size(), TextFiles) != 0)
        return false;
    const std::string Name = Seen.substr(TextFiles.size());
    return !Name.empty() && Name != "." && Name != ".." && Name.find_first_of("/\\") == std::string::npos;
}

void Finding(const char* What, const std::string& Detail)
{
    std::fprintf(stderr, "FINDING: %s: ", What);
    for (unsigned char C : Detail)
        std::fprintf(stderr, C >= 0x20 && C < 0x7F ? "%c" : "\\x%02X", C);
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const TScratch Scratch;
    const std::string Tree = Scratch.Dir + "ztree.dat";
    const std::string TextFiles = Scratch.Dir + "Text Files/";
    WriteAll(Tree, Data, Size);

    TTreeLoad Load = ReadTreeFile(Tree);
    for (size_t I = 0; I < Load.Rows.size(); ++I) {
        const int Max = I == 0 ? 0 : Load.Rows[I - 1].Depth + 1;
        if (Load.Rows[I].Depth < 0 || Load.Rows[I].Depth > Max)
            Finding("not a pre-order at row", std::to_string(I));
    }

    MakeFileNamesSafe(Load.Rows, TextFiles);
    for (const TTreeRow& Row : Load.Rows)
        if (!StaysInTextFolder(TextFiles, Row.FileName))
            Finding("file name leaves the text folder", Row.FileName);

    // EncodeTree gives WriteTreeFile's bytes without its two syncs, which
    // would slow the fuzzer fifty times.
    const std::string Again = EncodeTree(Load.Rows);
    WriteAll(Tree, reinterpret_cast<const uint8_t*>(Again.data()), Again.size());
    const TTreeLoad Back = ReadTreeFile(Tree);
    if (!Back.Complete || Back.Rows != Load.Rows)
        Finding("rows changed when written and read back", std::to_string(Back.Rows.size()));
    return 0;
}
