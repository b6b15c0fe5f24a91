// Note files whose bytes the plain-text export of an editor would change: they
// must come back byte for byte when opened and left unedited, and keep every
// character not edited when something is typed at their end.
#pragma once
#include <string>

struct ByteCase {
    const char* name;
    std::string bytes;
    std::string edited; // the bytes after typing "x" at the end
};

inline const ByteCase byteCases[] = {
    {"no-break space, UTF-8", "no\xC2\xA0" "break\r\n", "no\xC2\xA0" "break\r\nx"},
    {"no-break space, Windows-1252", "no\xA0" "break \xE9\r\n", "no\xA0" "break \xE9\r\nx"},
    {"U+2028", "a\xE2\x80\xA8" "b\r\n", "a\xE2\x80\xA8" "b\r\nx"},
    {"U+2029", "a\xE2\x80\xA9" "b\r\n", "a\xE2\x80\xA9" "b\r\nx"},
    {"U+FDD0 and U+FDD1", "\xEF\xB7\x90" "c\xEF\xB7\x91\r\n", "\xEF\xB7\x90" "c\xEF\xB7\x91\r\nx"},
    {"NUL", std::string("a\0b\r\n", 5), std::string("a\0b\r\nx", 6)},
    {"byte-order mark", "\xEF\xBB\xBF" "bom\r\n", "\xEF\xBB\xBF" "bom\r\nx"},
    {"UTF-16LE with a byte-order mark", std::string("\xFF\xFEh\0i\0\r\0\n\0", 10),
     std::string("\xFF\xFEh\0i\0\r\0\n\0x\0", 12)},
    {"lone CR", "a\rb", "a\r\nbx"},
    {"mixed line ends", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\ndx"},
};
