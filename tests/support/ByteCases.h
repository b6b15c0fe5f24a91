// Note files whose bytes the plain-text export of an editor would change: they
// must come back byte for byte when opened and left unedited, keep every
// character not edited when something is typed at their end, and keep every
// character through the clipboard.
#pragma once
#include <string>

struct ByteCase {
    const char* name;
    std::string bytes;
    std::string edited; // the bytes after typing "x" at the end
    std::string chars;  // the note's characters as the clipboard carries them: UTF-8, "\n" for each line end
    std::string pasted; // the bytes after the whole text is cut and pasted back: each pasted line end is the note's own
};

inline const ByteCase byteCases[] = {
    {"no-break space, UTF-8", "no\xC2\xA0" "break\r\n", "no\xC2\xA0" "break\r\nx", "no\xC2\xA0" "break\n",
     "no\xC2\xA0" "break\r\n"},
    {"no-break space, Windows-1252", "no\xA0" "break \xE9\r\n", "no\xA0" "break \xE9\r\nx",
     "no\xC2\xA0" "break \xC3\xA9\n", "no\xA0" "break \xE9\r\n"},
    {"U+2028", "a\xE2\x80\xA8" "b\r\n", "a\xE2\x80\xA8" "b\r\nx", "a\xE2\x80\xA8" "b\n", "a\xE2\x80\xA8" "b\r\n"},
    {"U+2029", "a\xE2\x80\xA9" "b\r\n", "a\xE2\x80\xA9" "b\r\nx", "a\xE2\x80\xA9" "b\n", "a\xE2\x80\xA9" "b\r\n"},
    {"U+FDD0 and U+FDD1", "\xEF\xB7\x90" "c\xEF\xB7\x91\r\n", "\xEF\xB7\x90" "c\xEF\xB7\x91\r\nx",
     "\xEF\xB7\x90" "c\xEF\xB7\x91\n", "\xEF\xB7\x90" "c\xEF\xB7\x91\r\n"},
    // The noncharacters an editor might use to hold the ones above, beside them.
    {"U+FDD2 and U+FDD3 beside U+2029 and U+FDD0", "\xEF\xB7\x92" "a\xE2\x80\xA9" "b\xEF\xB7\x93\xEF\xB7\x90\r\n",
     "\xEF\xB7\x92" "a\xE2\x80\xA9" "b\xEF\xB7\x93\xEF\xB7\x90\r\nx",
     "\xEF\xB7\x92" "a\xE2\x80\xA9" "b\xEF\xB7\x93\xEF\xB7\x90\n",
     "\xEF\xB7\x92" "a\xE2\x80\xA9" "b\xEF\xB7\x93\xEF\xB7\x90\r\n"},
    {"NUL", std::string("a\0b\r\n", 5), std::string("a\0b\r\nx", 6), std::string("a\0b\n", 4),
     std::string("a\0b\r\n", 5)},
    {"byte-order mark", "\xEF\xBB\xBF" "bom\r\n", "\xEF\xBB\xBF" "bom\r\nx", "\xEF\xBB\xBF" "bom\n",
     "\xEF\xBB\xBF" "bom\r\n"},
    {"UTF-16LE with a byte-order mark", std::string("\xFF\xFEh\0i\0\r\0\n\0", 10),
     std::string("\xFF\xFEh\0i\0\r\0\n\0x\0", 12), "\xEF\xBB\xBF" "hi\n", std::string("\xFF\xFEh\0i\0\r\0\n\0", 10)},
    // Windows-1252 "\xFF\xFE" (ÿþ) of an even size: as UTF-16LE it would hold a lone surrogate.
    {"Windows-1252 beginning with FF FE", "\xFF\xFE" "a\xDF\r\n", "\xFF\xFE" "a\xDF\r\nx",
     "\xC3\xBF\xC3\xBE" "a\xC3\x9F\n", "\xFF\xFE" "a\xDF\r\n"},
    {"LF line ends", "one\ntwo\n", "one\ntwo\nx", "one\ntwo\n", "one\ntwo\n"},
    {"lone CR", "a\rb", "a\rbx", "a\nb", "a\rb"},
    // One line end of each kind: the note's own is CR LF, so pasted breaks take it.
    {"mixed line ends", "a\r\nb\nc\rd", "a\r\nb\nc\rdx", "a\nb\nc\nd", "a\r\nb\r\nc\r\nd"},
};
