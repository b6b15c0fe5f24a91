// The options file: every field of TOptions in declaration order, nothing
// before, between or after them. A file that does not match exactly is not
// trusted at all.
#include "storage/NOptions.h"

#include "platform/NFileSys.h"
#include "storage/NFile.h"

namespace {

// Written through anything with the record file's writers, so the bytes of
// EncodeOptions are those of SaveOptions by construction.
template <class TOut>
void PutOptions(TOut& F, const TOptions& O)
{
    F.WriteInt32(O.WindowRect.Left);
    F.WriteInt32(O.WindowRect.Top);
    F.WriteInt32(O.WindowRect.Right);
    F.WriteInt32(O.WindowRect.Bottom);
    F.WriteInt32(O.TreeWidth);
    F.Write(O.TextFontName);
    F.WriteInt32(O.TextFontSize);
    F.WriteByte(O.TextFontStyle);
    F.Write(O.TreeFontName);
    F.WriteInt32(O.TreeFontSize);
    F.WriteByte(O.TreeFontStyle);
    F.Write(O.DatePattern);
    F.Write(O.TimePattern);
    F.WriteByte(O.WordWrap);
    F.Write(O.Print.FontName);
    F.WriteInt32(O.Print.FontSize);
    F.WriteByte(O.Print.FontStyle);
    F.WriteByte(O.Print.Units);
    for (int32_t M : O.Print.Margins)
        F.WriteInt32(M);
    F.WriteByte(O.InsertMode);
    F.WriteByte(O.TrayIcon);
    F.WriteByte(O.ToolBar);
}

void GetOptions(TNFile& F, TOptions& O)
{
    O.WindowRect.Left = F.ReadInt32();
    O.WindowRect.Top = F.ReadInt32();
    O.WindowRect.Right = F.ReadInt32();
    O.WindowRect.Bottom = F.ReadInt32();
    O.TreeWidth = F.ReadInt32();
    F.Read(O.TextFontName);
    O.TextFontSize = F.ReadInt32();
    O.TextFontStyle = F.ReadByte();
    F.Read(O.TreeFontName);
    O.TreeFontSize = F.ReadInt32();
    O.TreeFontStyle = F.ReadByte();
    F.Read(O.DatePattern);
    F.Read(O.TimePattern);
    O.WordWrap = F.ReadByte();
    F.Read(O.Print.FontName);
    O.Print.FontSize = F.ReadInt32();
    O.Print.FontStyle = F.ReadByte();
    O.Print.Units = F.ReadByte();
    for (int32_t& M : O.Print.Margins)
        M = F.ReadInt32();
    O.InsertMode = F.ReadByte();
    O.TrayIcon = F.ReadByte();
    O.ToolBar = F.ReadByte();
}

struct TByteSink {
    std::string Bytes;
    void WriteInt32(int32_t V)
    {
        for (int Shift = 0; Shift < 32; Shift += 8)
            Bytes.push_back(char(uint8_t(uint32_t(V) >> Shift)));
    }
    void WriteByte(uint8_t V) { Bytes.push_back(char(V)); }
    void Write(const std::string& S)
    {
        WriteInt32(int32_t(S.size()));
        Bytes += S;
    }
};

} // namespace

TOptions DefaultOptions(const TOptionDefaults& D)
{
    TOptions O;
    // Placed as if 640 wide, so the window sits 10 pixels left of centre.
    // Measured from the primary screen's origin, not the desktop's corner.
    O.WindowRect.Left = (D.Desktop.Width - 640) / 2;
    O.WindowRect.Top = (D.Desktop.Height - 460) / 2;
    O.WindowRect.Right = O.WindowRect.Left + 620;
    O.WindowRect.Bottom = O.WindowRect.Top + 460;
    O.DatePattern = D.ShortDatePattern;
    O.TimePattern = D.LongTimePattern;
    return O;
}

bool LoadOptions(const std::string& Path, TOptions& Opt, const TOptionDefaults& D)
{
    TOptions Read;
    bool Ok = false;
    try {
        TNFile F;
        F.OpenExisting = true;
        F.Open(Path);
        GetOptions(F, Read);
        if (F.eof()) {
            F.Close();
            Ok = true;
        }
    } catch (const ENFile&) {
    }
    Opt = Ok ? std::move(Read) : DefaultOptions(D);
    return Ok;
}

std::optional<std::string> SaveOptions(const std::string& Path, const TOptions& Opt)
{
    TNFile F;
    F.CreateAlways = true;
    try {
        F.Open(Path);
        PutOptions(F, Opt);
        F.Close();
        return std::nullopt;
    } catch (const ENFile& E) {
        try {
            F.Close();
        } catch (const ENFile&) {
        }
        // A half-written file would be read as defaults anyway; removing it
        // makes that plain.
        RemoveFile(Path);
        return std::string("Quillet was unable to save your options. ") + "\n\n" + "Is the hard disk full? " + "\n" +
               "Are you trying to run Quillet from a read-only CD-ROM?" + "\n\n" + E.what();
    }
}

std::string EncodeOptions(const TOptions& Opt)
{
    TByteSink Sink;
    PutOptions(Sink, Opt);
    return std::move(Sink.Bytes);
}
