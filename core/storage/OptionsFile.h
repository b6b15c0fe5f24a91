// All persisted settings and the options file "zoptions.dat": the fields in
// order, nothing else.
#pragma once
#include "core/layout/DesktopFit.h"

#include <cstdint>
#include <optional>
#include <string>

// Font style set, one byte.
enum : uint8_t { FontStyleBold = 1, FontStyleItalic = 2, FontStyleUnderline = 4, FontStyleStrikeOut = 8 };

struct PrintOptions {
    std::string fontName = "Courier New";
    int32_t fontSize = 10;
    uint8_t fontStyle = 0;
    uint8_t units = 0;                        // 0 inches, 1 centimetres, 2 pixels
    int32_t margins[4] = {-1, -1, -1, -1};    // left, top, right, bottom, printer pixels
    bool operator==(const PrintOptions&) const = default;
};

struct Options {
    Rect32 windowRect;
    int32_t treeWidth = 170;
    std::string textFontName = "Courier New";
    int32_t textFontSize = 10;
    uint8_t textFontStyle = 0;
    std::string treeFontName;
    int32_t treeFontSize = 0;
    uint8_t treeFontStyle = 0;
    std::string datePattern;
    std::string timePattern;
    uint8_t wordWrap = 1;
    PrintOptions print;
    uint8_t insertMode = 2; // 0 date, 1 time, 2 both
    uint8_t trayIcon = 0;
    uint8_t toolBar = 1;
    bool operator==(const Options&) const = default;
};

// What the defaults depend on outside the program: the desktop and the
// system's short date and long time patterns.
struct OptionDefaults {
    DesktopRect desktop;
    std::string shortDatePattern;
    std::string longTimePattern;
};

Options defaultOptions(const OptionDefaults& d);

// Reads the options file into opt, for reading only (a read-only file is read).
// Any failure, or a file whose length does not match its fields exactly, gives
// the full defaults and false.
bool loadOptions(const std::string& path, Options& opt, const OptionDefaults& d);

// Writes the options file aside and renames it over the old one (written
// through a link; a read-only file is not replaced). On failure the old file is
// left as it was and the text of the message box is returned ("Quillet was
// unable to save your options. ...").
std::optional<std::string> saveOptions(const std::string& path, const Options& opt);

// The bytes saveOptions writes, for tests.
std::string encodeOptions(const Options& opt);
