// libFuzzer target for note files: any bytes as a note file, decoded as a load
// decodes it, then written again as a save writes an unedited note. Beyond
// crashes and sanitizer reports it stops when the bytes written are not the
// bytes read (a note opened and saved unedited must keep them, and whether a
// note was edited is told by the hash of what a save would write), when the
// bytes streamed in pieces differ from them, or when the digest is not theirs.
#include "core/storage/FileFingerprint.h"
#include "core/storage/NoteFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const NoteText note = decodeNote(bytes);
    if (note.text.contains(u'\r'))
        std::abort(); // every line end is "\n" in the text, its kind kept aside
    const NoteTextSource source = noteTextSource(note);
    const NoteEncoding encoding = noteEncoding(source, note.cp1252, note.utf16);
    std::string streamed;
    encodeNote(source, encoding, [&streamed](const char* piece, size_t n) {
        streamed.append(piece, n);
        return 0;
    });
    if (streamed != bytes)
        std::abort();
    ContentHasher hasher;
    hasher.add(bytes.data(), bytes.size());
    const NoteFingerprint digest = noteDigest(source, encoding);
    if (digest.size != int64_t(bytes.size()) || digest.contentHash != hasher.value())
        std::abort();
    return 0;
}
