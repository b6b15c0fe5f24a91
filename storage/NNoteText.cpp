// Note files. Bytes on disk keep their encoding: a note that was not valid
// UTF-8 goes back out as Windows-1252 while it can, so an unedited note made
// on Windows is written back byte for byte.
#include "storage/NNoteText.h"

#include "platform/NEncoding.h"

#include "platform/NFileSys.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Note files are opened by their byte path, so a name written on Windows in
// Windows-1252 (not valid UTF-8) still reaches its file.
namespace {

bool ReadAll(int Fd, std::string& Out)
{
    char Buf[65536];
    for (;;) {
        const ssize_t N = ::read(Fd, Buf, sizeof Buf);
        if (N == 0)
            return true;
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        Out.append(Buf, size_t(N));
    }
}

bool WriteAll(int Fd, const std::string& Bytes)
{
    size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        Done += size_t(N);
    }
    return true;
}

struct TFd {
    int Fd;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

} // namespace

bool ReadNoteFile(const std::string& Path, TNoteText& Note)
{
    Note = TNoteText();
    if (!PathExists(Path))
        return false;
    TFd F{::open(Path.c_str(), O_RDONLY | O_CLOEXEC)};
    std::string Bytes;
    if (F.Fd < 0 || !ReadAll(F.Fd, Bytes))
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
    {
        struct stat St {};
        TFd Old{::open(Path.c_str(), O_RDONLY | O_CLOEXEC)};
        std::string Held;
        if (Old.Fd >= 0 && ::fstat(Old.Fd, &St) == 0 && S_ISREG(St.st_mode) && size_t(St.st_size) == Bytes.size()
            && ReadAll(Old.Fd, Held) && Held == Bytes)
            return;
    }

    // The new text is written beside the old file, made durable, and renamed
    // over it: a crash leaves the old text or the new, whole.
    // The temporary name is unique (mkstemp), so it can never be another note's file.
    const size_t Slash = Path.rfind('/');
    std::string Temp = (Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1)) + ".quillet-XXXXXX";
    TFd F{::mkostemp(Temp.data(), O_CLOEXEC)};
    if (F.Fd < 0)
        throw ENoteFile("Cannot create file " + Path);
    ::fchmod(F.Fd, 0644);
    struct stat Target {};
    const bool Ok = WriteAll(F.Fd, Bytes) && ::fsync(F.Fd) == 0
                    && !(::stat(Path.c_str(), &Target) == 0 && S_ISDIR(Target.st_mode));
    if (!Ok || ::close(std::exchange(F.Fd, -1)) != 0 || ReplaceFile(Temp, Path) != 0) {
        ::unlink(Temp.c_str());
        throw ENoteFile("Cannot create file " + Path);
    }
    SyncFolderOf(Path);
}
