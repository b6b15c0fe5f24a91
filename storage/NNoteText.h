// Note text files: plain text, lines ending in CR LF. A note keeps the encoding
// it was read in, so a note loaded and saved unedited keeps its bytes.
#pragma once
#include <QString>
#include <stdexcept>
#include <string>

// A note file operation that failed; the message is the one the user sees
// ("Cannot create file <path>", "Cannot open file <path>").
class ENoteFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TNoteText {
    QString Text;       // lines separated by "\n"
    bool Cp1252 = false; // the file was not valid UTF-8 and was read as Windows-1252
};

// CR LF, LF and a lone CR all end a line.
TNoteText DecodeNote(const std::string& Bytes);
// Lines end in CR LF; Windows-1252 while asked for and every character fits, else UTF-8.
std::string EncodeNote(const QString& Text, bool Cp1252);

// Reads a note file. Returns false (and an empty text) when nothing is at the
// path; throws ENoteFile "Cannot open file <path>" when something is there but
// cannot be read, a link that points nowhere included.
bool ReadNoteFile(const std::string& Path, TNoteText& Note);

// Writes a note file: creates the missing folders along the path, then writes
// the bytes aside and renames them over the old file, so a crash leaves the old
// text or the new, whole. A file that already holds exactly these bytes is left
// alone. A link is written through, but never one that points nowhere, which
// would create a file outside the notebook. Paths are bytes, used unchanged.
// Throws ENoteFile "Cannot create file <path>".
void WriteNoteFile(const std::string& Path, const std::string& Bytes);
