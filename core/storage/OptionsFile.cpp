// The options file: every field of Options in declaration order, nothing
// before, between or after them. A file that does not match exactly is not
// trusted at all.
#include "core/storage/OptionsFile.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/storage/RecordFile.h"

#include <QCoreApplication>

namespace {

// Written through anything with the record file's writers, so the bytes of
// encodeOptions are those of saveOptions by construction.
template <class Output>
void putOptions(Output& f, const Options& o)
{
    f.writeInt32(o.windowRect.left);
    f.writeInt32(o.windowRect.top);
    f.writeInt32(o.windowRect.right);
    f.writeInt32(o.windowRect.bottom);
    f.writeInt32(o.treeWidth);
    f.write(o.textFontName);
    f.writeInt32(o.textFontSize);
    f.writeByte(o.textFontStyle);
    f.write(o.treeFontName);
    f.writeInt32(o.treeFontSize);
    f.writeByte(o.treeFontStyle);
    f.write(o.datePattern);
    f.write(o.timePattern);
    f.writeByte(o.wordWrap);
    f.write(o.print.fontName);
    f.writeInt32(o.print.fontSize);
    f.writeByte(o.print.fontStyle);
    f.writeByte(o.print.units);
    for (int32_t m : o.print.margins)
        f.writeInt32(m);
    f.writeByte(o.insertMode);
    f.writeByte(o.trayIcon);
    f.writeByte(o.toolBar);
}

void getOptions(RecordFile& f, Options& o)
{
    o.windowRect.left = f.readInt32();
    o.windowRect.top = f.readInt32();
    o.windowRect.right = f.readInt32();
    o.windowRect.bottom = f.readInt32();
    o.treeWidth = f.readInt32();
    f.read(o.textFontName);
    o.textFontSize = f.readInt32();
    o.textFontStyle = f.readByte();
    f.read(o.treeFontName);
    o.treeFontSize = f.readInt32();
    o.treeFontStyle = f.readByte();
    f.read(o.datePattern);
    f.read(o.timePattern);
    o.wordWrap = f.readByte();
    f.read(o.print.fontName);
    o.print.fontSize = f.readInt32();
    o.print.fontStyle = f.readByte();
    o.print.units = f.readByte();
    for (int32_t& m : o.print.margins)
        m = f.readInt32();
    o.insertMode = f.readByte();
    o.trayIcon = f.readByte();
    o.toolBar = f.readByte();
}

struct ByteSink {
    std::string bytes;
    void writeInt32(int32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char(uint8_t(uint32_t(v) >> shift)));
    }
    void writeByte(uint8_t v) { bytes.push_back(char(v)); }
    void write(const std::string& s)
    {
        writeInt32(int32_t(s.size()));
        bytes += s;
    }
};

} // namespace

Options defaultOptions(const OptionDefaults& d)
{
    Options o;
    // Placed as if 640 wide, so the window sits 10 pixels left of centre.
    // Measured from the primary screen's origin, not the desktop's corner.
    o.windowRect.left = (d.desktop.width - 640) / 2;
    o.windowRect.top = (d.desktop.height - 460) / 2;
    o.windowRect.right = o.windowRect.left + 620;
    o.windowRect.bottom = o.windowRect.top + 460;
    o.datePattern = d.shortDatePattern;
    o.timePattern = d.longTimePattern;
    return o;
}

bool loadOptions(const std::string& path, Options& opt, const OptionDefaults& d)
{
    Options read;
    bool ok = false;
    try {
        RecordFile f;
        // Reading needs no right to write: a read-only file is read all the same.
        f.m_openExisting = true;
        f.m_readOnly = true;
        f.open(path);
        getOptions(f, read);
        if (f.eof()) {
            f.close();
            ok = true;
        }
    } catch (const RecordFileError&) {
    }
    opt = ok ? std::move(read) : defaultOptions(d);
    return ok;
}

std::optional<std::string> saveOptions(const std::string& path, const Options& opt)
{
    // Written aside and renamed over the file, so a failure leaves the old
    // file whole; it is never removed, and a read-only one is left alone.
    const int e = replaceFileContents(path, encodeOptions(opt));
    if (e == 0)
        return std::nullopt;
    return userMessage(QCoreApplication::translate("OptionsFile", "Quillet was unable to save your options. \n\nIs the "
                                                                  "hard disk full? \nAre you trying to run Quillet from "
                                                                  "a read-only CD-ROM?\n\nNFile.Open  '%1' Error %2"),
                       {path, std::to_string(e)});
}

std::string encodeOptions(const Options& opt)
{
    ByteSink sink;
    putOptions(sink, opt);
    return std::move(sink.bytes);
}
