// Note files. Bytes on disk keep their encoding and each line its line end: a
// note that was not valid UTF-8 goes back out as Windows-1252 while it can, so
// an unedited note made on Windows is written back byte for byte, and a note
// written on Linux keeps its LF line ends when one line of it is edited.
#include "core/storage/NoteFile.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/storage/TreeFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <sys/stat.h>

namespace {

// Whether bytes (an even number, after the byte-order mark) are UTF-16LE code
// units whose surrogates come in pairs, high then low.
bool isValidUtf16le(const std::string& bytes)
{
    bool expectLow = false;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char16_t u = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        if (expectLow != low)
            return false;
        expectLow = high;
    }
    return !expectLow;
}

// CR LF, LF and a lone CR become "\n" in place; kinds receives the kind of
// each line end in order. The text never grows, so this costs no copy.
void unifyLineEnds(QString& text, std::vector<LineEnd>& kinds)
{
    QChar* const begin = text.data();
    const QChar* p = begin;
    const QChar* const end = p + text.size();
    QChar* o = begin;
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c != u'\n' && c != u'\r') {
            *o++ = *p;
            continue;
        }
        if (c == u'\r' && p + 1 < end && p[1] == u'\n') {
            ++p;
            kinds.push_back(LineEnd::CrLf);
        } else {
            kinds.push_back(c == u'\n' ? LineEnd::Lf : LineEnd::Cr);
        }
        *o++ = u'\n';
    }
    text.truncate(o - begin);
}

// The kind most line ends are, CR LF first and LF second on a tie; CR LF
// when there are none.
LineEnd mostUsed(const std::vector<LineEnd>& kinds)
{
    size_t count[3] = {};
    for (const LineEnd k : kinds)
        ++count[size_t(k)];
    LineEnd best = LineEnd::CrLf;
    for (const LineEnd k : {LineEnd::Lf, LineEnd::Cr})
        if (count[size_t(k)] > count[size_t(best)])
            best = k;
    return best;
}

// The characters the document cannot hold and their stand-ins, in step.
constexpr char16_t unholdable[3] = {QChar::ParagraphSeparator, 0xFDD0, 0xFDD1};
constexpr char16_t standIns[3] = {0xFDD2, 0xFDD3, 0xFDD4};

// Windows-1252 for 0x80 to 0x9F, as Encoding reads it (the five unassigned
// bytes are the C1 controls of the same numbers).
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of c, or -1 when it has none.
int cp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    const auto at = std::find(cp1252High.begin(), cp1252High.end(), c);
    return at == cp1252High.end() ? -1 : int(0x80 + (at - cp1252High.begin()));
}

// Whether every character of a text fits Windows-1252.
class Cp1252Check final : public NoteTextSink {
public:
    bool fits = true;
    void characters(QStringView chars) override
    {
        if (!fits)
            return;
        for (const QChar c : chars)
            if (c.unicode() >= 0x80 && cp1252Byte(c.unicode()) < 0) {
                fits = false;
                return;
            }
    }
    void lineEnd(LineEnd) override {}
};

// Encodes what it is given into a buffer, and hands the buffer on whenever it
// is full: the bytes go to write (when there is one) and into the hash.
class Encoder final : public NoteTextSink {
public:
    Encoder(NoteEncoding encoding, const ByteWriter* write) : m_encoding(encoding), m_write(write) {}

    void characters(QStringView chars) override
    {
        const QChar* p = chars.data();
        const QChar* const end = p + chars.size();
        while (p < end && m_error == 0) {
            // The common case, a run of ASCII, is one byte each in UTF-8 and
            // Windows-1252, copied a buffer's worth at a time.
            if (m_high == 0 && m_encoding != NoteEncoding::Utf16Le) {
                const QChar* run = p;
                while (run < end && run->unicode() < 0x80)
                    ++run;
                while (p < run && m_error == 0) {
                    const size_t n = std::min(size_t(run - p), sizeof m_buffer - m_used);
                    if (n == 0) {
                        flush();
                        continue;
                    }
                    for (size_t k = 0; k < n; ++k)
                        m_buffer[m_used + k] = char(p[k].unicode());
                    m_used += n;
                    p += n;
                }
                if (p == end || m_error != 0)
                    break;
            }
            put(p->unicode());
            ++p;
        }
    }
    void lineEnd(LineEnd kind) override
    {
        if (m_error != 0)
            return;
        flushPendingSurrogate();
        if (kind != LineEnd::Lf)
            unit(u'\r');
        if (kind != LineEnd::Cr)
            unit(u'\n');
    }
    int finish()
    {
        flushPendingSurrogate();
        flush();
        return m_error;
    }
    const ContentHasher& hash() const { return m_hash; }

private:
    void put(char16_t u)
    {
        if (m_encoding != NoteEncoding::Utf8) {
            unit(u);
            return;
        }
        if (m_high != 0) {
            const char16_t high = m_high;
            m_high = 0;
            if (u >= 0xDC00 && u <= 0xDFFF) {
                const char32_t code = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (u - 0xDC00);
                bytes({char(0xF0 | code >> 18), char(0x80 | (code >> 12 & 0x3F)), char(0x80 | (code >> 6 & 0x3F)),
                       char(0x80 | (code & 0x3F))});
                return;
            }
            replacement();
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            m_high = u;
            return;
        }
        unit(u);
    }
    // A surrogate without its other half, as QString::toUtf8 writes one.
    void replacement() { bytes({char(0xEF), char(0xBF), char(0xBD)}); }
    void flushPendingSurrogate()
    {
        if (m_high != 0) {
            m_high = 0;
            replacement();
        }
    }
    // One code unit that is not part of a pair.
    void unit(char16_t u)
    {
        switch (m_encoding) {
        case NoteEncoding::Utf16Le:
            bytes({char(u & 0xFF), char(u >> 8)});
            return;
        case NoteEncoding::Cp1252: {
            const int b = cp1252Byte(u);
            bytes({char(b < 0 ? '?' : b)});
            return;
        }
        case NoteEncoding::Utf8:
            if (u < 0x80)
                bytes({char(u)});
            else if (u < 0x800)
                bytes({char(0xC0 | u >> 6), char(0x80 | (u & 0x3F))});
            else if (u >= 0xDC00 && u <= 0xDFFF)
                replacement();
            else
                bytes({char(0xE0 | u >> 12), char(0x80 | (u >> 6 & 0x3F)), char(0x80 | (u & 0x3F))});
            return;
        }
    }
    void bytes(std::initializer_list<char> b)
    {
        if (m_used + b.size() > sizeof m_buffer)
            flush();
        for (const char c : b)
            m_buffer[m_used++] = c;
    }
    void flush()
    {
        if (m_used == 0 || m_error != 0)
            return;
        m_hash.add(m_buffer, m_used);
        if (m_write)
            m_error = (*m_write)(m_buffer, m_used);
        m_used = 0;
    }

    NoteEncoding m_encoding;
    const ByteWriter* m_write;
    ContentHasher m_hash;
    char m_buffer[64 * 1024];
    size_t m_used = 0;
    char16_t m_high = 0;
    int m_error = 0;
};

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
    note.utf16 = bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.compare(0, 2, "\xFF\xFE") == 0
                 && isValidUtf16le(bytes);
    note.cp1252 = !note.utf16 && !isValidUtf8(bytes);
    if (note.utf16) {
        note.text.resize(qsizetype(bytes.size() / 2));
        QChar* out = note.text.data();
        for (size_t i = 0; i < bytes.size(); i += 2)
            out[i / 2] = QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    } else {
        note.text = note.cp1252 ? cp1252ToText(bytes) : utf8ToText(bytes);
    }
    std::vector<LineEnd> kinds;
    unifyLineEnds(note.text, kinds);
    note.lineEnd = mostUsed(kinds);
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] != note.lineEnd)
            note.otherLineEnds.push_back({qsizetype(i), kinds[i]});
    return note;
}

NoteTextSource noteTextSource(const QString& text, LineEnd own, const std::vector<LineEndAt>& other)
{
    // Held by value: a QString shares its characters, and other is short.
    return [text, own, other](NoteTextSink& sink) {
        auto next = other.begin();
        qsizetype index = 0; // of the next line end
        const QChar* const data = text.constData();
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = data[i].unicode();
            if (c != u'\n' && c != u'\r')
                continue;
            sink.characters(QStringView(data + from, i - from));
            if (c == u'\r' && i + 1 < text.size() && data[i + 1] == u'\n')
                ++i;
            while (next != other.end() && next->index < index)
                ++next;
            sink.lineEnd(next != other.end() && next->index == index ? next->kind : own);
            ++index;
            from = i + 1;
        }
        sink.characters(QStringView(data + from, text.size() - from));
    };
}

NoteTextSource noteTextSource(const NoteText& note)
{
    return noteTextSource(note.text, note.lineEnd, note.otherLineEnds);
}

NoteEncoding noteEncoding(const NoteTextSource& source, bool cp1252, bool utf16)
{
    if (utf16)
        return NoteEncoding::Utf16Le;
    if (!cp1252)
        return NoteEncoding::Utf8;
    Cp1252Check check;
    source(check);
    return check.fits ? NoteEncoding::Cp1252 : NoteEncoding::Utf8;
}

int encodeNote(const NoteTextSource& source, NoteEncoding encoding, const ByteWriter& write)
{
    Encoder encoder(encoding, &write);
    source(encoder);
    return encoder.finish();
}

NoteFingerprint noteDigest(const NoteTextSource& source, NoteEncoding encoding)
{
    Encoder encoder(encoding, nullptr);
    source(encoder);
    encoder.finish();
    NoteFingerprint digest;
    digest.exists = true;
    digest.size = int64_t(encoder.hash().size());
    digest.contentHash = encoder.hash().value();
    return digest;
}

std::string encodeNote(const NoteTextSource& source, NoteEncoding encoding)
{
    std::string bytes;
    encodeNote(source, encoding, [&bytes](const char* data, size_t size) {
        bytes.append(data, size);
        return 0;
    });
    return bytes;
}

std::string encodeNote(const QString& text, bool cp1252, bool utf16)
{
    const NoteTextSource source = noteTextSource(text);
    return encodeNote(source, noteEncoding(source, cp1252, utf16));
}

std::string encodeNote(const NoteText& note)
{
    const NoteTextSource source = noteTextSource(note);
    return encodeNote(source, noteEncoding(source, note.cp1252, note.utf16));
}

bool documentCannotHold(char16_t c)
{
    return std::find(std::begin(unholdable), std::end(unholdable), c) != std::end(unholdable);
}

char16_t documentStandIn(char16_t c)
{
    const auto at = std::find(std::begin(unholdable), std::end(unholdable), c);
    return at == std::end(unholdable) ? c : standIns[at - std::begin(unholdable)];
}

char16_t heldByStandIn(char16_t c)
{
    const auto at = std::find(std::begin(standIns), std::end(standIns), c);
    return at == std::end(standIns) ? 0 : unholdable[at - std::begin(standIns)];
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

namespace {

// The bytes of a note's text as a producer for the file calls.
ByteProducer noteProducer(const NoteTextSource& source, NoteEncoding encoding)
{
    return [&source, encoding](const ByteWriter& write) { return encodeNote(source, encoding, write); };
}

std::string writeNewNoteFileFrom(const std::string& textFilesPath, const std::string& base,
                                 const ByteProducer& produce, const std::function<bool(const std::string&)>& taken)
{
    makeFoldersOf(textFilesPath + "x");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = freeFileName(base, textFilesPath, taken);
        const int error = writeNewFile(textFilesPath + name, produce);
        if (error == 0) {
            syncFolderOf(textFilesPath + name);
            return name;
        }
        if (error != EEXIST) // another program took the name first: the next one
            throw NoteFileError::cannotCreate(textFilesPath + name);
    }
    throw NoteFileError::cannotCreate(textFilesPath + base + ".txt");
}

} // namespace

std::string writeNewNoteFile(const std::string& textFilesPath, const std::string& base, const std::string& bytes,
                             const std::function<bool(const std::string&)>& taken)
{
    return writeNewNoteFileFrom(
        textFilesPath, base, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); }, taken);
}

std::string writeNewNoteFile(const std::string& textFilesPath, const std::string& base, const NoteTextSource& source,
                             NoteEncoding encoding, const std::function<bool(const std::string&)>& taken)
{
    return writeNewNoteFileFrom(textFilesPath, base, noteProducer(source, encoding), taken);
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

namespace {

// Writes what produce makes, hashed on its way, unless the file already holds
// bytes of digest's size and hash. Leaving an unchanged note alone keeps its
// time stamp and spares the disk a write at every switch between notes.
NoteFingerprint writeNoteFileFrom(const std::string& path, const ByteProducer& produce, const NoteFingerprint& digest)
{
    // A failure here shows as the write's own failure below.
    makeFoldersOf(path);
    if (const NoteFingerprint held = fileFingerprint(path); held.sameContent(digest))
        return held;
    ContentHasher written;
    struct stat st {};
    const int error = replaceFileContents(
        path,
        [&produce, &written](const ByteWriter& write) {
            return produce([&write, &written](const char* data, size_t size) {
                written.add(data, size);
                return write(data, size);
            });
        },
        &st);
    if (error != 0)
        throw NoteFileError::cannotCreate(path);
    return fingerprintOf(st, written);
}

} // namespace

NoteFingerprint writeNoteFile(const std::string& path, const std::string& bytes)
{
    NoteFingerprint digest;
    digest.exists = true;
    digest.size = int64_t(bytes.size());
    ContentHasher hasher;
    hasher.add(bytes.data(), bytes.size());
    digest.contentHash = hasher.value();
    return writeNoteFileFrom(
        path, [&bytes](const ByteWriter& write) { return write(bytes.data(), bytes.size()); }, digest);
}

NoteFingerprint writeNoteFile(const std::string& path, const NoteTextSource& source, NoteEncoding encoding,
                              const NoteFingerprint& held)
{
    makeFoldersOf(path); // a failure here shows as the write's own failure below
    ContentHasher written;
    bool same = false;
    struct stat st {};
    const int error = replaceFileContents(
        path,
        [&](const ByteWriter& write) {
            const int e = encodeNote(source, encoding, [&write, &written](const char* data, size_t size) {
                written.add(data, size);
                return write(data, size);
            });
            if (e != 0)
                return e;
            // The file holds these bytes already: the new file is given up
            // before it is synced, and the old one keeps its time stamp.
            same = held.exists && held.size == int64_t(written.size()) && held.contentHash == written.value();
            return same ? ECANCELED : 0;
        },
        &st);
    if (same)
        return held;
    if (error != 0)
        throw NoteFileError::cannotCreate(path);
    return fingerprintOf(st, written);
}
