// Note text files: plain text, lines ending in CR LF. A note keeps the encoding
// it was read in, so a note loaded and saved unedited keeps its bytes.
#pragma once
#include "core/storage/FileFingerprint.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

// A note file operation that failed; the message is the one the user sees
// ("Cannot create file <path>", "Cannot open file <path>"), in the user's
// language where a translation is installed.
class NoteFileError : public std::runtime_error {
public:
    explicit NoteFileError(const std::string& message, std::string reason = {})
        : std::runtime_error(message), m_reason(std::move(reason))
    {
    }
    static NoteFileError cannotOpen(const std::string& path, std::string reason = {});
    static NoteFileError cannotCreate(const std::string& path);
    // Why, in a few words ("Permission denied", "not a regular file"); may be empty.
    const std::string& reason() const { return m_reason; }

private:
    std::string m_reason;
};

using NoteFingerprint = FileFingerprint;

struct NoteText {
    QString text;       // lines separated by "\n"
    bool cp1252 = false; // the file was not valid UTF-8 and was read as Windows-1252
    bool utf16 = false;  // the file began with the UTF-16LE byte-order mark and was read as UTF-16LE
    NoteFingerprint fingerprint; // of the bytes read
};

// CR LF, LF and a lone CR all end a line. A file of an even size that begins
// with FF FE is UTF-16LE (its mark kept as U+FEFF, so it is written back).
NoteText decodeNote(const std::string& bytes);
// Lines end in CR LF ("\n" is the only line end in text; every other character,
// U+2028 and U+2029 included, is written as it is); Windows-1252 while asked
// for and every character fits, else UTF-8; UTF-16LE when asked for.
std::string encodeNote(const QString& text, bool cp1252, bool utf16 = false);

// The editor's document cannot hold U+2029 (a paragraph break to it) or the
// frame marks U+FDD0 and U+FDD1 as text. A note's own such characters are
// shown as stand-ins, three noncharacters from U+FDD2..U+FDEF that the note
// does not use, and become themselves again on the way back.
struct DocumentStandIns {
    char16_t paragraph = 0, frameStart = 0, frameEnd = 0; // 0: the note holds none
};
// The note's text as it goes into the editor's document ("\n" ends a line).
QString toDocumentText(const QString& noteText, DocumentStandIns& standIns);
// The document's raw text (blocks separated by U+2029, no other substitution)
// back as the note's text: only the document's own block breaks become "\n".
QString fromDocumentText(const QString& rawText, const DocumentStandIns& standIns);

// Size, time and content hash of the file at path; exists is false when
// nothing readable is there.
inline NoteFingerprint noteFingerprint(const std::string& path)
{
    return fileFingerprint(path);
}

// Writes bytes to a new file in textFilesPath named base + ".txt" (or base +
// "2.txt", ...), never replacing anything: the name must be free on disk and
// not taken(name), and the file is created exclusively. Returns the name;
// throws NoteFileError "Cannot create file <path>".
std::string writeNewNoteFile(const std::string& textFilesPath, const std::string& base, const std::string& bytes,
                             const std::function<bool(const std::string&)>& taken);

// Gives a note file a second name that a crash cannot lose: newName (free)
// becomes a hard link to oldName, or a copy where no link can be made or
// copy is asked for (the old file stays another node's). Then writeTree runs,
// and only after it succeeded is oldName removed, unless keepOld. A missing old
// file only runs writeTree. Killed at any moment, the tree names a file that
// holds the text. Throws NoteFileError "Cannot create file <path>" (nothing
// changed then) and what writeTree throws (the new name is removed again).
void renameNoteFile(const std::string& textFilesPath, const std::string& oldName, const std::string& newName,
                    bool copy, bool keepOld, const std::function<void()>& writeTree);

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
// Returns the fingerprint of the bytes written (or found already there).
// Throws NoteFileError "Cannot create file <path>".
NoteFingerprint writeNoteFile(const std::string& path, const std::string& bytes);
