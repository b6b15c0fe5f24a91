// Note text files: plain text, lines ending in CR LF. A note keeps the encoding
// it was read in, so a note loaded and saved unedited keeps its bytes.
#pragma once
#include <QString>
#include <stdexcept>
#include <string>
#include <utility>

// A note file operation that failed; the message is the one the user sees
// ("Cannot create file <path>", "Cannot open file <path>").
class NoteFileError : public std::runtime_error {
public:
    explicit NoteFileError(const std::string& message, std::string reason = {})
        : std::runtime_error(message), m_reason(std::move(reason))
    {
    }
    // Why, in a few words ("Permission denied", "not a regular file"); may be empty.
    const std::string& reason() const { return m_reason; }

private:
    std::string m_reason;
};

struct NoteText {
    QString text;       // lines separated by "\n"
    bool cp1252 = false; // the file was not valid UTF-8 and was read as Windows-1252
};

// CR LF, LF and a lone CR all end a line.
NoteText decodeNote(const std::string& bytes);
// Lines end in CR LF; Windows-1252 while asked for and every character fits, else UTF-8.
std::string encodeNote(const QString& text, bool cp1252);

// Reads a note file. Returns false (and an empty text) when nothing is at the
// path; throws NoteFileError "Cannot open file <path>" when something is there but
// cannot be read, a link that points nowhere included, or is not a regular file
// (a FIFO, a device, a link to one), which is refused at once.
bool readNoteFile(const std::string& path, NoteText& note);

// Writes a note file: creates the missing folders along the path, then writes
// the bytes aside and renames them over the old file, so a crash leaves the old
// text or the new, whole. A file that already holds exactly these bytes is left
// alone. A link is written through, but never one that points nowhere, which
// would create a file outside the notebook. Paths are bytes, used unchanged.
// Throws NoteFileError "Cannot create file <path>".
void writeNoteFile(const std::string& path, const std::string& bytes);
