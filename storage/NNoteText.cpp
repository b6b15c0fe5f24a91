// Note files. Bytes on disk keep their encoding: a note that was not valid
// UTF-8 goes back out as Windows-1252 while it can, so an unedited note made
// on Windows is written back byte for byte.
#include "storage/NNoteText.h"

#include "platform/NEncoding.h"
#include "platform/NFileSys.h"

#include <algorithm>

namespace {

// CR LF, LF and a lone CR become "\n" (or CR LF with CrLf); so do the
// editor's own paragraph and line separators when asked. Written straight into
// a buffer of the largest size: this runs twice at every switch of notes.
QString UnifyLineEnds(const QString& In, bool Separators, bool CrLf)
{
    QString Out(In.size() * (CrLf ? 2 : 1), Qt::Uninitialized);
    QChar* O = Out.data();
    const QChar* P = In.constData();
    const QChar* const End = P + In.size();
    for (; P < End; ++P) {
        const char16_t C = P->unicode();
        const bool LineEnd = C == u'\n' || C == u'\r'
                             || (Separators && (C == QChar::ParagraphSeparator || C == QChar::LineSeparator));
        if (!LineEnd) {
            *O++ = *P;
            continue;
        }
        if (C == u'\r' && P + 1 < End && P[1] == u'\n')
            ++P;
        if (CrLf)
            *O++ = u'\r';
        *O++ = u'\n';
    }
    Out.truncate(O - Out.constData());
    return Out;
}

} // namespace

TNoteText DecodeNote(const std::string& Bytes)
{
    TNoteText Note;
    Note.Cp1252 = !IsValidUtf8(Bytes);
    const QString Raw = Note.Cp1252 ? Cp1252ToText(Bytes) : Utf8ToText(Bytes);
    Note.Text = UnifyLineEnds(Raw, false, false);
    return Note;
}

std::string EncodeNote(const QString& Text, bool Cp1252)
{
    const QString Lines = UnifyLineEnds(Text, true, true);
    std::string Bytes;
    if (Cp1252 && TextToCp1252(Lines, Bytes))
        return Bytes;
    const QByteArray Utf8 = Lines.toUtf8();
    return std::string(Utf8.constData(), size_t(Utf8.size()));
}

bool ReadNoteFile(const std::string& Path, TNoteText& Note)
{
    Note = TNoteText();
    // Anything at the path counts as a note, so a link to nothing is reported
    // as unreadable rather than shown as an empty note.
    if (!PathExists(Path))
        return false;
    std::string Bytes;
    if (ReadWholeFile(Path, Bytes) != 0)
        throw ENoteFile("Cannot open file " + Path);
    Note = DecodeNote(Bytes);
    return true;
}

void WriteNoteFile(const std::string& Path, const std::string& Bytes)
{
    // A failure here shows as the write's own failure below.
    MakeFoldersOf(Path);

    // Leaving an unchanged note alone keeps its time stamp and spares the disk
    // a write at every switch between notes.
    std::string Held;
    if (ReadWholeFile(Path, Held) == 0 && Held == Bytes)
        return;
    if (ReplaceFileContents(Path, Bytes) != 0)
        throw ENoteFile("Cannot create file " + Path);
}
