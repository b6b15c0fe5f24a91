// Note text files: plain text. A note keeps the encoding it was read in and
// the line end of each of its lines, so a note loaded and saved unedited keeps
// its bytes, and an edited one changes only where it was edited.
#pragma once
#include "core/platform/FileSystem.h"
#include "core/storage/FileFingerprint.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// The bytes that end a line. CR LF, LF and a lone CR are all read as line ends.
enum class LineEnd : uint8_t { CrLf, Lf, Cr };

// A line end of another kind than the note's own: the index-th line end of the
// note (0 ends its first line).
struct LineEndAt {
    qsizetype index = 0;
    LineEnd kind = LineEnd::CrLf;
    bool operator==(const LineEndAt&) const = default;
};

struct NoteText {
    QString text;       // lines separated by "\n"
    // The note's own line end: the kind most of its lines end with (on a tie
    // CR LF, then LF); CR LF for a note of one line, or none. A line break
    // typed into the note is written with it.
    LineEnd lineEnd = LineEnd::CrLf;
    std::vector<LineEndAt> otherLineEnds; // the line ends of another kind, in order
    bool cp1252 = false; // the file was not valid UTF-8 and was read as Windows-1252
    bool utf16 = false;  // the file is valid UTF-16LE after its byte-order mark and was read so
    NoteFingerprint fingerprint; // of the bytes read
};

// CR LF, LF and a lone CR all end a line, each kind remembered. A file is
// UTF-16LE when it begins with FF FE, has an even size and its code units
// pair their surrogates (the mark is kept as U+FEFF, so it is written back);
// else UTF-8 when it is valid UTF-8, else Windows-1252.
NoteText decodeNote(const std::string& bytes);

// How a note's characters become bytes.
enum class NoteEncoding : uint8_t { Utf8, Cp1252, Utf16Le };

// A note's text on its way to the file: runs of characters (no line end among
// them) and line ends, in order. The editor's document and a text in memory
// both hand their text to one, so neither is copied whole to be written.
class NoteTextSink {
public:
    virtual void characters(QStringView chars) = 0;
    virtual void lineEnd(LineEnd kind) = 0;

protected:
    ~NoteTextSink() = default;
};
// Hands a note's whole text to a sink; it may be called more than once.
using NoteTextSource = std::function<void(NoteTextSink&)>;

// A text in memory ("\n" ends a line; CR LF and a lone CR in it end one too),
// each line end of kind own except those in other.
NoteTextSource noteTextSource(const QString& text, LineEnd own = LineEnd::CrLf,
                              const std::vector<LineEndAt>& other = {});
// A note as it was read: its text with the line ends it had.
NoteTextSource noteTextSource(const NoteText& note);

// Windows-1252 while asked for and every character fits (else the whole note
// becomes UTF-8); UTF-16LE when asked for; else UTF-8.
NoteEncoding noteEncoding(const NoteTextSource& source, bool cp1252, bool utf16);

// Streams a note's bytes into write, in pieces of at most 64 KB: characters
// as they are (U+2028 and U+2029 included), each line end as its kind.
// Returns 0, or write's first error (nothing is written after it).
int encodeNote(const NoteTextSource& source, NoteEncoding encoding, const ByteWriter& write);
// The size and hash encodeNote's bytes would have, as a fingerprint without a
// file (compared with sameContent), without keeping the bytes.
NoteFingerprint noteDigest(const NoteTextSource& source, NoteEncoding encoding);
// The bytes in one string, for texts that are small or already whole.
std::string encodeNote(const NoteTextSource& source, NoteEncoding encoding);
// A text in memory, every line end CR LF.
std::string encodeNote(const QString& text, bool cp1252, bool utf16 = false);
// A note as read, in the encoding it was read in: decodeNote's bytes again.
std::string encodeNote(const NoteText& note);

// The characters the editor's document cannot hold as text: U+2029 (a block
// break to it) and U+FDD0, U+FDD1 (its frame marks). The editor holds each as
// a stand-in, the noncharacter U+FDD2, U+FDD3 or U+FDD4, marked as one (see
// ui/controls/NoteEditor), so a note's own U+FDD2 stays itself.
bool documentCannotHold(char16_t c);
char16_t documentStandIn(char16_t unholdable);
// The character a marked stand-in holds, or 0 when c stands for none.
char16_t heldByStandIn(char16_t c);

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
// The same, the bytes streamed from a note's text and hashed as they are
// written: no copy of them is held. held is the file as it stands (the
// caller read its fingerprint); when the bytes turn out to be its bytes,
// the file is left alone and held is returned.
NoteFingerprint writeNoteFile(const std::string& path, const NoteTextSource& source, NoteEncoding encoding,
                              const NoteFingerprint& held);
// writeNewNoteFile with the bytes streamed from a note's text.
std::string writeNewNoteFile(const std::string& textFilesPath, const std::string& base, const NoteTextSource& source,
                             NoteEncoding encoding, const std::function<bool(const std::string&)>& taken);
