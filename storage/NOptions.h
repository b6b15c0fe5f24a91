// All persisted settings, the options file "zoptions.dat" (the fields in order,
// nothing else), and the arithmetic that keeps windows on the desktop.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct TRect32 {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TRect32&) const = default;
};

// Font style set, one byte.
enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TOptPrn {
    std::string FontName = "Courier New";
    int32_t FontSize = 10;
    uint8_t FontStyle = 0;
    uint8_t Units = 0;                        // 0 inches, 1 centimetres, 2 pixels
    int32_t Margins[4] = {-1, -1, -1, -1};    // left, top, right, bottom, printer pixels
    bool operator==(const TOptPrn&) const = default;
};

struct TOptions {
    TRect32 WindowRect;
    int32_t TreeWidth = 170;
    std::string TextFontName = "Courier New";
    int32_t TextFontSize = 10;
    uint8_t TextFontStyle = 0;
    std::string TreeFontName;
    int32_t TreeFontSize = 0;
    uint8_t TreeFontStyle = 0;
    std::string DatePattern;
    std::string TimePattern;
    uint8_t WordWrap = 1;
    TOptPrn Print;
    uint8_t InsertMode = 2; // 0 date, 1 time, 2 both
    uint8_t TrayIcon = 0;
    uint8_t ToolBar = 1;
    bool operator==(const TOptions&) const = default;
};

// The virtual desktop: left, top, width, height.
struct TDesktopRect {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// What the defaults depend on outside the program: the desktop and the
// system's short date and long time patterns.
struct TOptionDefaults {
    TDesktopRect Desktop;
    std::string ShortDatePattern;
    std::string LongTimePattern;
};

TOptions DefaultOptions(const TOptionDefaults& D);

// Reads the options file into Opt. Any failure, or a file whose length does not
// match its fields exactly, gives the full defaults and false.
bool LoadOptions(const std::string& Path, TOptions& Opt, const TOptionDefaults& D);

// Writes the options file. On failure the file is removed and the text of the
// message box is returned ("Quillet was unable to save your options. ...").
std::optional<std::string> SaveOptions(const std::string& Path, const TOptions& Opt);

// The bytes SaveOptions writes, for tests.
std::string EncodeOptions(const TOptions& Opt);

// Keeps a rectangle wholly on the desktop, shrinking it to the desktop's size
// when it is larger; one whose right or bottom edge lies before its left or top
// gets no width or height.
void FitRectToDesktop(TRect32& R, const TDesktopRect& D);

// Moves a window (left, top, width, height; outer bounds) onto the desktop
// without resizing it; a window larger than the desktop ends with its right and
// bottom edges on the desktop's.
void FitFormToDesktop(int32_t& Left, int32_t& Top, int32_t Width, int32_t Height, const TDesktopRect& D);

// Left or top that centres a size over an owner's span: the signed half of the
// difference, rounded toward zero.
inline int32_t CentreOver(int32_t OwnerPos, int32_t OwnerSize, int32_t Size)
{
    return OwnerPos + (OwnerSize - Size) / 2;
}
