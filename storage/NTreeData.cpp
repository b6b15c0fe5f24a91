// The tree file is rewritten whole at each save: a reader needs the pre-order
// and the two flag bits, nothing else.
#include "storage/NTreeData.h"

#include "platform/NFileSys.h"
#include "storage/NFile.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// Flags of every row, from the depth sequence alone. Walking backwards, a row
// has a next sibling when a row of its depth was seen since the last row that
// was shallower.
std::vector<unsigned char> TreeFlags(const std::vector<TTreeRow>& Rows)
{
    std::vector<unsigned char> Flags(Rows.size(), 0);
    std::vector<bool> SiblingAfter; // by depth
    for (size_t I = Rows.size(); I-- > 0;) {
        const size_t D = size_t(std::max(Rows[I].Depth, 0));
        if (I + 1 < Rows.size() && Rows[I + 1].Depth > Rows[I].Depth)
            Flags[I] |= TreeHasChildren;
        if (SiblingAfter.size() <= D || !SiblingAfter[D])
            Flags[I] |= TreeLastSibling;
        SiblingAfter.resize(D + 1, false);
        SiblingAfter[D] = true;
    }
    return Flags;
}

// Writes the records to anything with the record file's writers, so the bytes
// of EncodeTree are those of WriteTreeFile by construction.
template <class TOut>
void PutTree(TOut& Out, const std::vector<TTreeRow>& Rows)
{
    const std::vector<unsigned char> Flags = TreeFlags(Rows);
    for (size_t I = 0; I < Rows.size(); ++I) {
        Out.WriteByte(Flags[I]);
        Out.Write(Rows[I].Caption);
        Out.Write(Rows[I].FileName);
    }
}

struct TByteSink {
    std::string Bytes;
    void WriteByte(uint8_t V) { Bytes.push_back(char(V)); }
    void Write(const std::string& S)
    {
        const uint32_t N = uint32_t(S.size());
        for (int Shift = 0; Shift < 32; Shift += 8)
            Bytes.push_back(char(uint8_t(N >> Shift)));
        Bytes += S;
    }
};

bool IsFileNameChar(char C)
{
    switch (C) {
    case '"': case '*': case '.': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        return false;
    default:
        return true;
    }
}

std::string AsciiLower(std::string S)
{
    for (char& C : S)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return S;
}

} // namespace

TTreeLoad ReadTreeFile(const std::string& Path)
{
    TTreeLoad Load;
    TNFile F;
    // Only an existing file: reading must never leave an empty file behind.
    F.OpenExisting = true;
    try {
        F.Open(Path);
        // The level reader without recursion, so a damaged file of deep
        // nesting cannot exhaust the stack: Open holds the flags of the nodes
        // whose children are being read.
        std::vector<unsigned char> Open;
        while (!F.eof()) {
            TTreeRow Row;
            Row.Depth = int(Open.size());
            const unsigned char Flags = F.ReadByte();
            F.Read(Row.Caption);
            F.Read(Row.FileName);
            Load.Rows.push_back(std::move(Row));
            if (Flags & TreeHasChildren) {
                Open.push_back(Flags);
                continue;
            }
            // The last child closes its parent's level, which may in turn have
            // been the last child of its own parent. The top level ends only at
            // the end of the file.
            unsigned char Done = Flags;
            while (!Open.empty() && (Done & TreeLastSibling)) {
                Done = Open.back();
                Open.pop_back();
            }
        }
        F.Close();
        Load.Complete = true;
    } catch (const ENFile&) {
        // A record cut short is dropped; the rows before it stay.
    }
    return Load;
}

void WriteTreeFile(const std::string& Path, const std::vector<TTreeRow>& Rows)
{
    const std::string Temp = Path + ".tmp";
    TNFile F;
    F.CreateAlways = true;
    F.Open(Temp); // a failure here leaves both files as they were
    try {
        PutTree(F, Rows);
        F.Sync();
        // Renamed while still locked, so no other writer's temp file is ever
        // the one removed below.
        if (const int E = ReplaceFile(Temp, Path); E != 0)
            throw ENFile("NFile.Rename '" + Path + "' Error " + std::to_string(E));
    } catch (const ENFile&) {
        RemoveFile(Temp);
        try {
            F.Close();
        } catch (const ENFile&) {
        }
        throw;
    }
    F.Close();
    SyncFolderOf(Path);
}

std::string EncodeTree(const std::vector<TTreeRow>& Rows)
{
    TByteSink Sink;
    PutTree(Sink, Rows);
    return std::move(Sink.Bytes);
}

std::string FileNameBase(const std::string& Caption)
{
    std::string Base;
    Base.reserve(Caption.size());
    // A NUL byte cannot stand in a file name on this system either: kept, it
    // would cut the path short and no save of the note could ever succeed.
    for (char C : Caption)
        if (IsFileNameChar(C) && C != '\0')
            Base.push_back(C);
    // Room for the largest number FreeFileName may append, and ".txt".
    constexpr size_t MaxBase = MaxFileNameBytes - 20 - 4;
    if (Base.size() > MaxBase) {
        size_t Cut = MaxBase;
        while (Cut > 0 && (static_cast<unsigned char>(Base[Cut]) & 0xC0) == 0x80)
            --Cut;
        Base.resize(Cut);
    }
    const std::string Lower = AsciiLower(Base);
    if (Base.empty() || Lower == "aux" || Lower == "prn" || Lower == "con")
        return "New Folder";
    return Base;
}

namespace {

// The first free name from the K-th on (1 is the bare base); K is left at the
// one returned.
std::string FreeFileNameFrom(const std::string& Base, const std::string& TextFilesPath,
                             const std::function<bool(const std::string&)>& Taken, long long& K)
{
    for (;; ++K) {
        const std::string Name = K == 1 ? Base + ".txt" : Base + std::to_string(K) + ".txt";
        if (!PathExists(TextFilesPath + Name) && !(Taken && Taken(Name)))
            return Name;
    }
}

} // namespace

std::string FreeFileName(const std::string& Base, const std::string& TextFilesPath,
                         const std::function<bool(const std::string&)>& Taken)
{
    long long K = 1;
    return FreeFileNameFrom(Base, TextFilesPath, Taken, K);
}

bool IsSafeFileName(const std::string& FileName)
{
    return !FileName.empty() && FileName.size() <= MaxFileNameBytes && FileName != "." && FileName != ".." &&
           FileName.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

int MakeFileNamesSafe(std::vector<TTreeRow>& Rows, const std::string& TextFilesPath)
{
    // The usual case, every name safe, costs one pass and no map: this runs
    // at every start, over every node.
    if (std::all_of(Rows.begin(), Rows.end(), [](const TTreeRow& Row) { return IsSafeFileName(Row.FileName); }))
        return 0;
    std::unordered_map<std::string, int> Used; // name -> rows holding it
    for (const TTreeRow& Row : Rows)
        ++Used[Row.FileName];
    int Changed = 0;
    // Names are only ever taken during the walk, so the search for a base goes
    // on from where it last stopped: a damaged file of many like-named rows
    // would otherwise take quadratic time to load.
    std::unordered_map<std::string, long long> NextTry; // base -> first number not yet known to be taken
    for (TTreeRow& Row : Rows) {
        if (IsSafeFileName(Row.FileName))
            continue;
        // The row's own unsafe name never equals a safe candidate, so every
        // holder counted in Used is another row.
        const std::string Base = FileNameBase(Row.Caption);
        long long& K = NextTry.try_emplace(Base, 1).first->second;
        const std::string Name = FreeFileNameFrom(Base, TextFilesPath,
                                                  [&Used](const std::string& N) { return Used.count(N) != 0; }, K);
        ++K;
        if (--Used[Row.FileName] == 0)
            Used.erase(Row.FileName);
        Row.FileName = Name;
        ++Used[Name];
        ++Changed;
    }
    return Changed;
}
