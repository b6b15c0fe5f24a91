// Note files. Bytes on disk keep their encoding: a note that was not valid
// UTF-8 goes back out as Windows-1252 while it can, so an unedited note made
// on Windows is written back byte for byte.
#include "core/storage/NoteFile.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// CR LF, LF and a lone CR become "\n" (or CR LF with crLf); so do the
// editor's own paragraph and line separators when asked. Written straight into
// a buffer of the largest size: this runs twice at every switch of notes.
QString unifyLineEnds(const QString& in, bool separators, bool crLf)
{
    QString out(in.size() * (crLf ? 2 : 1), Qt::Uninitialized);
    QChar* o = out.data();
    const QChar* p = in.constData();
    const QChar* const end = p + in.size();
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        const bool lineEnd = c == u'\n' || c == u'\r'
                             || (separators && (c == QChar::ParagraphSeparator || c == QChar::LineSeparator));
        if (!lineEnd) {
            *o++ = *p;
            continue;
        }
        if (c == u'\r' && p + 1 < end && p[1] == u'\n')
            ++p;
        if (crLf)
            *o++ = u'\r';
        *o++ = u'\n';
    }
    out.truncate(o - out.constData());
    return out;
}

} // namespace

NoteText decodeNote(const std::string& bytes)
{
    NoteText note;
    note.cp1252 = !isValidUtf8(bytes);
    const QString raw = note.cp1252 ? cp1252ToText(bytes) : utf8ToText(bytes);
    note.text = unifyLineEnds(raw, false, false);
    return note;
}

std::string encodeNote(const QString& text, bool cp1252)
{
    const QString lines = unifyLineEnds(text, true, true);
    std::string bytes;
    if (cp1252 && textToCp1252(lines, bytes))
        return bytes;
    const QByteArray utf8 = lines.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

bool readNoteFile(const std::string& path, NoteText& note)
{
    note = NoteText();
    // Anything at the path counts as a note, so a link to nothing is reported
    // as unreadable rather than shown as an empty note.
    if (!pathExists(path))
        return false;
    std::string bytes;
    if (const int error = readWholeFile(path, bytes); error != 0)
        throw NoteFileError("Cannot open file " + path,
                            error == EINVAL || error == EISDIR ? "not a regular file" : std::strerror(error));
    note = decodeNote(bytes);
    return true;
}

void writeNoteFile(const std::string& path, const std::string& bytes)
{
    // A failure here shows as the write's own failure below.
    makeFoldersOf(path);

    // Leaving an unchanged note alone keeps its time stamp and spares the disk
    // a write at every switch between notes.
    std::string held;
    if (readWholeFile(path, held) == 0 && held == bytes)
        return;
    if (replaceFileContents(path, bytes) != 0)
        throw NoteFileError("Cannot create file " + path);
}
