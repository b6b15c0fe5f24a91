// Note files. Bytes on disk keep their encoding: a note that was not valid
// UTF-8 goes back out as Windows-1252 while it can, so an unedited note made
// on Windows is written back byte for byte.
#include "storage/NNoteText.h"

#include "platform/NEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// CR LF, LF and a lone CR become "\n"; so do the editor's own paragraph and
// line separators when asked.
QString UnifyLineEnds(const QString& In, bool Separators)
{
    QString Out;
    Out.reserve(In.size());
    for (qsizetype I = 0; I < In.size(); ++I) {
        const QChar C = In[I];
        if (C == u'\r') {
            if (I + 1 < In.size() && In[I + 1] == u'\n')
                ++I;
            Out += u'\n';
        } else if (Separators && (C == QChar::ParagraphSeparator || C == QChar::LineSeparator))
            Out += u'\n';
        else
            Out += C;
    }
    return Out;
}

QString Q(const std::string& S)
{
    return QString::fromStdString(S);
}

} // namespace

TNoteText DecodeNote(const std::string& Bytes)
{
    TNoteText Note;
    Note.Cp1252 = !IsValidUtf8(Bytes);
    const QString Raw = Note.Cp1252 ? Cp1252ToText(Bytes) : Utf8ToText(Bytes);
    Note.Text = UnifyLineEnds(Raw, false);
    return Note;
}

std::string EncodeNote(const QString& Text, bool Cp1252)
{
    const QString Lines = UnifyLineEnds(Text, true).replace(u'\n', QStringLiteral("\r\n"));
    std::string Bytes;
    if (Cp1252 && TextToCp1252(Lines, Bytes))
        return Bytes;
    const QByteArray Utf8 = Lines.toUtf8();
    return std::string(Utf8.constData(), size_t(Utf8.size()));
}

bool ReadNoteFile(const std::string& Path, TNoteText& Note)
{
    Note = TNoteText();
    if (!QFileInfo::exists(Q(Path)))
        return false;
    QFile F(Q(Path));
    if (!F.open(QIODevice::ReadOnly))
        throw ENoteFile("Cannot open file " + Path);
    const QByteArray Bytes = F.readAll();
    if (F.error() != QFileDevice::NoError)
        throw ENoteFile("Cannot open file " + Path);
    Note = DecodeNote(std::string(Bytes.constData(), size_t(Bytes.size())));
    return true;
}

void WriteNoteFile(const std::string& Path, const std::string& Bytes)
{
    const QString File = Q(Path);
    // A failure here shows as the write's own failure below.
    QDir().mkpath(QFileInfo(File).absolutePath());

    // Leaving an unchanged note alone keeps its time stamp and spares the disk
    // a write at every switch between notes.
    QFile Old(File);
    if (Old.size() == qint64(Bytes.size()) && Old.open(QIODevice::ReadOnly)) {
        const QByteArray Held = Old.readAll();
        if (Old.error() == QFileDevice::NoError && Held.size() == qsizetype(Bytes.size()) &&
            std::equal(Held.begin(), Held.end(), Bytes.begin()))
            return;
    }
    Old.close();

    QSaveFile F(File);
    if (!F.open(QIODevice::WriteOnly))
        throw ENoteFile("Cannot create file " + Path);
    // An uncommitted QSaveFile removes its temporary file and leaves the old one.
    if (F.write(Bytes.data(), qint64(Bytes.size())) != qint64(Bytes.size()) || !F.commit())
        throw ENoteFile("Cannot create file " + Path);
}
