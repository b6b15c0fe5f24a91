// The tree file is rewritten whole at each save: a reader needs the pre-order
// and the two flag bits, nothing else.
#include "core/storage/TreeFile.h"

#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/storage/RecordFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include <sys/stat.h>

namespace {

// Flags of every row, from the depth sequence alone. Walking backwards, a row
// has a next sibling when a row of its depth was seen since the last row that
// was shallower.
std::vector<unsigned char> treeFlags(const std::vector<TreeRow>& rows)
{
    std::vector<unsigned char> flags(rows.size(), 0);
    std::vector<bool> siblingAfter; // by depth
    for (size_t i = rows.size(); i-- > 0;) {
        const size_t d = size_t(std::max(rows[i].depth, 0));
        if (i + 1 < rows.size() && rows[i + 1].depth > rows[i].depth)
            flags[i] |= treeHasChildren;
        if (siblingAfter.size() <= d || !siblingAfter[d])
            flags[i] |= treeLastSibling;
        siblingAfter.resize(d + 1, false);
        siblingAfter[d] = true;
    }
    return flags;
}

// Writes the records to anything with the record file's writers, so the bytes
// of encodeTree are those of writeTreeFile by construction.
template <class Output>
void putTree(Output& out, const std::vector<TreeRow>& rows)
{
    const std::vector<unsigned char> flags = treeFlags(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        out.writeByte(flags[i]);
        out.write(rows[i].caption);
        out.write(rows[i].fileName);
    }
}

struct ByteSink {
    std::string bytes;
    void writeByte(uint8_t v) { bytes.push_back(char(v)); }
    void write(const std::string& s)
    {
        const uint32_t n = uint32_t(s.size());
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(char(uint8_t(n >> shift)));
        bytes += s;
    }
};

bool isFileNameChar(char c)
{
    switch (c) {
    case '"': case '*': case '.': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        return false;
    default:
        return true;
    }
}

std::string asciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

TreeLoad readTreeFile(const std::string& path)
{
    TreeLoad load;
    RecordFile f;
    // Only an existing file, and only for reading: loading never leaves an
    // empty file behind, nor needs the right to write.
    f.m_openExisting = true;
    f.m_readOnly = true;
    try {
        f.open(path);
    } catch (const RecordFileError&) {
        load.openError = f.m_errorCode;
        return load;
    }
    // What is parsed is what the descriptor holds: a file put in its place
    // meanwhile is another file.
    load.fingerprint = fingerprintOfDescriptor(f.m_handle);
    try {
        // The level reader without recursion, so a damaged file of deep
        // nesting cannot exhaust the stack: open holds the flags of the nodes
        // whose children are being read.
        std::vector<unsigned char> open;
        // Whether the last record read promises more rows: children, or a
        // next sibling of itself or of a level it closed. A file cut right
        // after a record reads without failure but still lacks its end.
        bool promisesMore = false;
        while (!f.eof()) {
            TreeRow row;
            row.depth = int(open.size());
            const unsigned char flags = f.readByte();
            f.read(row.caption);
            f.read(row.fileName);
            load.rows.push_back(std::move(row));
            if (flags & treeHasChildren) {
                open.push_back(flags);
                promisesMore = true;
                continue;
            }
            // The last child closes its parent's level, which may in turn have
            // been the last child of its own parent. The top level ends only at
            // the end of the file.
            unsigned char done = flags;
            while (!open.empty() && (done & treeLastSibling)) {
                done = open.back();
                open.pop_back();
            }
            promisesMore = !(done & treeLastSibling);
        }
        f.close();
        load.complete = !promisesMore;
    } catch (const RecordFileError&) {
        // A record cut short is dropped; the rows before it stay.
    }
    return load;
}

FileFingerprint writeTreeFile(const std::string& path, const std::vector<TreeRow>& rows)
{
    // A string the reader refuses would lose every row from it on at the next
    // start: such a tree is not written at all.
    for (const TreeRow& r : rows)
        if (r.caption.size() > size_t(maxRecordString) || r.fileName.size() > size_t(maxRecordString))
            throw RecordFileError("NFile.Write '" + path + "' Error " + std::to_string(EINVAL), EINVAL);
    // Written aside under a fresh hidden name and renamed over the file (the
    // file a link names, when it is one).
    const std::string bytes = encodeTree(rows);
    struct stat written {};
    if (const int e = replaceFileContents(path, bytes, &written); e != 0)
        throw RecordFileError("NFile.Open  '" + path + "' Error " + std::to_string(e), e);
    return fingerprintOf(written, bytes);
}

std::optional<std::string> backUpTreeFile(const std::string& treePath)
{
    const std::string backup = treeBackupPath(treePath);
    // Only a file is ever replaced; a folder or a device at the path is not,
    // so there is nothing to keep.
    struct stat st {};
    if (::stat(treePath.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string bytes;
    int e = readWholeFile(treePath, bytes);
    // The older backup is replaced only once the new one is whole and synced.
    if (e == 0)
        e = replaceFileContents(backup, bytes);
    if (e == 0)
        return std::nullopt;
    return userMessage(QCoreApplication::translate("TreeFile", "Cannot create file %1\n\n%2. The tree file was not read "
                                                               "whole, so it is not replaced until a copy of it is kept."),
                       {backup, std::strerror(e)});
}

std::string treeBackupPath(const std::string& treePath)
{
    return treePath + ".bak";
}

std::string encodeTree(const std::vector<TreeRow>& rows)
{
    ByteSink sink;
    putTree(sink, rows);
    return std::move(sink.bytes);
}

std::string capCaption(const std::string& caption)
{
    if (caption.size() <= size_t(maxRecordString))
        return caption;
    size_t cut = size_t(maxRecordString);
    while (cut > 0 && (static_cast<unsigned char>(caption[cut]) & 0xC0) == 0x80)
        --cut;
    return caption.substr(0, cut);
}

std::string fileNameBase(const std::string& caption)
{
    std::string base;
    base.reserve(caption.size());
    // A NUL byte cannot stand in a file name on this system either: kept, it
    // would cut the path short and no save of the note could ever succeed.
    for (char c : caption)
        if (isFileNameChar(c) && c != '\0')
            base.push_back(c);
    // Room for the largest number freeFileName may append, and ".txt".
    constexpr size_t maxBase = maxFileNameBytes - 20 - 4;
    if (base.size() > maxBase) {
        size_t cut = maxBase;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    const std::string lower = asciiLower(base);
    if (base.empty() || lower == "aux" || lower == "prn" || lower == "con")
        return "New Folder";
    return base;
}

std::string fileNameBaseWithSuffix(const std::string& name, const std::string& suffix)
{
    std::string base = fileNameBase(name);
    std::string tail(1, ' ');
    tail += fileNameBase(suffix);
    constexpr size_t maxBase = maxFileNameBytes - 20 - 4;
    if (base.size() + tail.size() > maxBase) {
        size_t cut = tail.size() < maxBase ? maxBase - tail.size() : 0;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    return fileNameBase(base + tail);
}

namespace {

// The first free name from the K-th on (1 is the bare base); K is left at the
// one returned.
std::string freeFileNameFrom(const std::string& base, const std::string& textFilesPath,
                             const std::function<bool(const std::string&)>& taken, long long& k)
{
    for (;; ++k) {
        const std::string name = k == 1 ? base + ".txt" : base + std::to_string(k) + ".txt";
        if (!pathExists(textFilesPath + name) && !(taken && taken(name)))
            return name;
    }
}

} // namespace

std::string freeFileName(const std::string& base, const std::string& textFilesPath,
                         const std::function<bool(const std::string&)>& taken)
{
    long long k = 1;
    return freeFileNameFrom(base, textFilesPath, taken, k);
}

bool isSafeFileName(const std::string& fileName)
{
    return !fileName.empty() && fileName.size() <= maxFileNameBytes && fileName != "." && fileName != ".." &&
           fileName.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

int makeFileNamesSafe(std::vector<TreeRow>& rows, const std::string& textFilesPath)
{
    // The usual case, every name safe, costs one pass and no map: this runs
    // at every start, over every node.
    if (std::all_of(rows.begin(), rows.end(), [](const TreeRow& row) { return isSafeFileName(row.fileName); }))
        return 0;
    std::unordered_map<std::string, int> used; // name -> rows holding it
    for (const TreeRow& row : rows)
        ++used[row.fileName];
    int changed = 0;
    // Names are only ever taken during the walk, so the search for a base goes
    // on from where it last stopped: a damaged file of many like-named rows
    // would otherwise take quadratic time to load.
    std::unordered_map<std::string, long long> nextTry; // base -> first number not yet known to be taken
    for (TreeRow& row : rows) {
        if (isSafeFileName(row.fileName))
            continue;
        // The row's own unsafe name never equals a safe candidate, so every
        // holder counted in used is another row.
        const std::string base = fileNameBase(row.caption);
        long long& k = nextTry.try_emplace(base, 1).first->second;
        const std::string name = freeFileNameFrom(base, textFilesPath,
                                                  [&used](const std::string& n) { return used.count(n) != 0; }, k);
        ++k;
        if (--used[row.fileName] == 0)
            used.erase(row.fileName);
        row.fileName = name;
        ++used[name];
        ++changed;
    }
    return changed;
}
