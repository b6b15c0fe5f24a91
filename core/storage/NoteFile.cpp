// Note files. Bytes on disk keep their encoding: a note that was not valid
// UTF-8 goes back out as Windows-1252 while it can, so an unedited note made
// on Windows is written back byte for byte.
#include "core/storage/NoteFile.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/storage/TreeFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <sys/stat.h>

namespace {

// CR LF, LF and a lone CR become "\n" (or CR LF with crLf). Written straight into
// a buffer of the largest size: this runs twice at every switch of notes.
QString unifyLineEnds(const QString& in, bool crLf)
{
    QString out(in.size() * (crLf ? 2 : 1), Qt::Uninitialized);
    QChar* o = out.data();
    const QChar* p = in.constData();
    const QChar* const end = p + in.size();
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c != u'\n' && c != u'\r') {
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

// The characters the document cannot hold, in the order of DocumentStandIns.
constexpr char16_t unholdable[3] = {QChar::ParagraphSeparator, 0xFDD0, 0xFDD1};

} // namespace

NoteFileError NoteFileError::cannotOpen(const std::string& path, std::string reason)
{
    return NoteFileError(userMessage(QCoreApplication::translate("NoteFile", "Cannot open file %1"), {path}),
                         std::move(reason));
}

NoteFileError NoteFileError::cannotCreate(const std::string& path)
{
    return NoteFileError(userMessage(QCoreApplication::translate("NoteFile", "Cannot create file %1"), {path}));
}

NoteText decodeNote(const std::string& bytes)
{
    NoteText note;
    note.utf16 = bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.compare(0, 2, "\xFF\xFE") == 0;
    note.cp1252 = !note.utf16 && !isValidUtf8(bytes);
    QString raw;
    if (note.utf16) {
        raw.resize(qsizetype(bytes.size() / 2));
        for (size_t i = 0; i < bytes.size(); i += 2)
            raw[qsizetype(i / 2)] = QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    } else {
        raw = note.cp1252 ? cp1252ToText(bytes) : utf8ToText(bytes);
    }
    note.text = unifyLineEnds(raw, false);
    return note;
}

std::string encodeNote(const QString& text, bool cp1252, bool utf16)
{
    const QString lines = unifyLineEnds(text, true);
    std::string bytes;
    if (utf16) {
        bytes.reserve(size_t(lines.size()) * 2);
        for (const QChar c : lines) {
            bytes.push_back(char(c.unicode() & 0xFF));
            bytes.push_back(char(c.unicode() >> 8));
        }
        return bytes;
    }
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
    struct stat st {};
    if (const int error = readWholeFile(path, bytes, &st); error != 0)
        throw NoteFileError::cannotOpen(path, error == EINVAL || error == EISDIR
                                                  ? userMessage(QCoreApplication::translate("NoteFile", "not a regular file"))
                                                  : std::strerror(error));
    note = decodeNote(bytes);
    note.fingerprint = fingerprintOf(st, bytes);
    return true;
}

QString toDocumentText(const QString& noteText, DocumentStandIns& standIns)
{
    standIns = {};
    char16_t* fields[3] = {&standIns.paragraph, &standIns.frameStart, &standIns.frameEnd};
    bool needed[3] = {}, used[0xFDF0 - 0xFDD2] = {};
    for (const QChar c : noteText) {
        const char16_t u = c.unicode();
        for (int i = 0; i < 3; ++i)
            needed[i] |= u == unholdable[i];
        if (u >= 0xFDD2 && u < 0xFDF0)
            used[u - 0xFDD2] = true;
    }
    if (!needed[0] && !needed[1] && !needed[2])
        return noteText;
    char16_t next = 0xFDD2;
    for (int i = 0; i < 3; ++i) {
        if (!needed[i])
            continue;
        while (next < 0xFDF0 && used[next - 0xFDD2])
            ++next;
        if (next == 0xFDF0)
            break; // a note using every noncharacter: the rest become line breaks
        *fields[i] = next++;
    }
    QString out = noteText;
    for (QChar& c : out)
        for (int i = 0; i < 3; ++i)
            if (*fields[i] && c.unicode() == unholdable[i])
                c = QChar(*fields[i]);
    return out;
}

QString fromDocumentText(const QString& rawText, const DocumentStandIns& standIns)
{
    const char16_t from[3] = {standIns.paragraph, standIns.frameStart, standIns.frameEnd};
    QString out = rawText;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator) {
            c = u'\n';
            continue;
        }
        for (int i = 0; i < 3; ++i)
            if (from[i] && u == from[i])
                c = QChar(unholdable[i]);
    }
    return out;
}

std::string writeNewNoteFile(const std::string& textFilesPath, const std::string& base, const std::string& bytes,
                             const std::function<bool(const std::string&)>& taken)
{
    makeFoldersOf(textFilesPath + "x");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = freeFileName(base, textFilesPath, taken);
        const int error = writeNewFile(textFilesPath + name, bytes);
        if (error == 0) {
            syncFolderOf(textFilesPath + name);
            return name;
        }
        if (error != EEXIST) // another program took the name first: the next one
            throw NoteFileError::cannotCreate(textFilesPath + name);
    }
    throw NoteFileError::cannotCreate(textFilesPath + base + ".txt");
}

void renameNoteFile(const std::string& textFilesPath, const std::string& oldName, const std::string& newName,
                    bool copy, bool keepOld, const std::function<void()>& writeTree)
{
    const std::string oldPath = textFilesPath + oldName, newPath = textFilesPath + newName;
    if (oldName == newName || !pathExists(oldPath)) {
        writeTree();
        return;
    }
    // The new name first, durable, while the tree still names the old one.
    if (copy || linkFile(oldPath, newPath) != 0) {
        std::string bytes;
        if (readWholeFile(oldPath, bytes) != 0 || writeNewFile(newPath, bytes) != 0)
            throw NoteFileError::cannotCreate(newPath);
    }
    syncFolderOf(newPath);
    try {
        writeTree();
    } catch (...) {
        removeFile(newPath); // the tree on disk still names the old file
        throw;
    }
    if (!keepOld) {
        removeFile(oldPath);
        syncFolderOf(oldPath);
    }
}

NoteFingerprint writeNoteFile(const std::string& path, const std::string& bytes)
{
    // A failure here shows as the write's own failure below.
    makeFoldersOf(path);

    // Leaving an unchanged note alone keeps its time stamp and spares the disk
    // a write at every switch between notes.
    std::string held;
    struct stat st {};
    if (readWholeFile(path, held, &st) == 0 && held == bytes)
        return fingerprintOf(st, held);
    if (replaceFileContents(path, bytes, &st) != 0)
        throw NoteFileError::cannotCreate(path);
    return fingerprintOf(st, bytes);
}
