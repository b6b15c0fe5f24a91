// libFuzzer target for the options file: any bytes as "zoptions.dat", loaded
// as start-up loads it, then placed on the desktop as the main window does.
// The print settings go through a print job on a recording printer.
// Beyond crashes and sanitizer reports it stops when a file that loads is not
// written back byte for byte, one that does not load leaves anything but the
// defaults, or the window ends up off the desktop.
#include "core/print/PrintJob.h"
#include "core/storage/OptionsFile.h"
#include "support/TestPrintDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

struct Scratch {
    std::string dir;
    Scratch()
    {
        char pattern[] = "/tmp/quillet-fuzz-options-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        dir = std::string(pattern) + "/";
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Scratch scratch;
    static const OptionDefaults defaults = {{-1280, 0, 2304, 1024}, "dd/MM/yyyy", "HH:mm:ss"};
    const std::string path = scratch.dir + "zoptions.dat";
    writeAll(path, data, size);

    Options opt;
    const bool loaded = loadOptions(path, opt, defaults);
    if (loaded) {
        if (encodeOptions(opt) != std::string(reinterpret_cast<const char*>(data), size)) {
            std::fprintf(stderr, "FINDING: loaded options do not encode to the bytes they came from\n");
            std::abort();
        }
    } else if (!(opt == defaultOptions(defaults))) {
        std::fprintf(stderr, "FINDING: a file that did not load left something other than the defaults\n");
        std::abort();
    }

    // What start-up does with the numbers: the window is fitted to the
    // desktop, and must then lie on it.
    const DesktopRect& d = defaults.desktop;
    Rect32& r = opt.windowRect;
    fitRectToDesktop(r, d);
    if (r.left < d.left || r.top < d.top || r.width() < 0 || r.height() < 0 || r.right > d.left + d.width ||
        r.bottom > d.top + d.height) {
        std::fprintf(stderr, "FINDING: window rectangle not on the desktop after fitting\n");
        std::abort();
    }

    // The print job with these settings: margins, font, pages.
    TestPrintDevice printer;
    NoPrintProgress progress;
    static const std::vector<QString> lines = {QStringLiteral("short"), QString(300, u'w'), QString(),
                                               QStringLiteral("a line with some words to wrap at the margin")};
    printLines(lines, "fuzz", opt.print, &printer, progress);
    return 0;
}
