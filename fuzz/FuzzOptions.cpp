// libFuzzer target for the options file: any bytes as "zoptions.dat", loaded
// as start-up loads it, then placed on the desktop as the main window does.
// The print settings go through a print job on a recording printer.
// Beyond crashes and sanitizer reports it stops when a file that loads is not
// written back byte for byte, one that does not load leaves anything but the
// defaults, or the window ends up off the desktop.
#include "print/NPrint.h"
#include "storage/NOptions.h"
#include "support/TestPrintDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

struct TScratch {
    std::string Dir;
    TScratch()
    {
        char Template[] = "/tmp/quillet-fuzz-options-XXXXXX";
        if (!::mkdtemp(Template))
            std::abort();
        Dir = std::string(Template) + "/";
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

class TNoCancel : public TPrintProgress {
public:
    void Open(int) override {}
    void Update(int, int) override {}
    bool CancelRequested() override { return false; }
    void Close() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const TScratch Scratch;
    static const TOptionDefaults Defaults = {{-1280, 0, 2304, 1024}, "dd/MM/yyyy", "HH:mm:ss"};
    const std::string Path = Scratch.Dir + "zoptions.dat";
    WriteAll(Path, Data, Size);

    TOptions Opt;
    const bool Loaded = LoadOptions(Path, Opt, Defaults);
    if (Loaded) {
        if (EncodeOptions(Opt) != std::string(reinterpret_cast<const char*>(Data), Size)) {
            std::fprintf(stderr, "FINDING: loaded options do not encode to the bytes they came from\n");
            std::abort();
        }
    } else if (!(Opt == DefaultOptions(Defaults))) {
        std::fprintf(stderr, "FINDING: a file that did not load left something other than the defaults\n");
        std::abort();
    }

    // What start-up does with the numbers: the window is fitted to the
    // desktop, and must then lie on it.
    const TDesktopRect& D = Defaults.Desktop;
    TRect32& R = Opt.WindowRect;
    FitRectToDesktop(R, D);
    if (R.Left < D.Left || R.Top < D.Top || R.Width() < 0 || R.Height() < 0 || R.Right > D.Left + D.Width ||
        R.Bottom > D.Top + D.Height) {
        std::fprintf(stderr, "FINDING: window rectangle not on the desktop after fitting\n");
        std::abort();
    }

    // The print job with these settings: margins, font, pages.
    TTestPrintDevice Printer;
    TNoCancel Progress;
    static const std::vector<QString> Lines = {QStringLiteral("short"), QString(300, u'w'), QString(),
                                               QStringLiteral("a line with some words to wrap at the margin")};
    PrintLines(Lines, "fuzz", Opt.Print, &Printer, Progress);
    return 0;
}
