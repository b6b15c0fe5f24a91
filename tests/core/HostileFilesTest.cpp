// Damaged and hostile notebooks: tree files with names meant to escape the
// text folder, strings at the reader's limit, a full disk under every kind of
// save. None may crash, write outside the notebook or cost a readable note.
#include "core/platform/FileSystem.h"
#include "core/print/PrintJob.h"
#include "core/storage/NoteFile.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/RecordFile.h"
#include "core/storage/TreeFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every entry under a folder, as the bytes of its path below it.
std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.insert(fs::relative(e.path(), folder).string());
    return out;
}

std::string bytes(const std::string& path)
{
    std::string b;
    EXPECT_EQ(readWholeFile(path, b), 0) << path;
    return b;
}

std::string str(const char* s, size_t n)
{
    return std::string(s, n);
}

// A notebook folder "nb/" with a file beside it that no save may touch.
class HostileNotebook : public ::testing::Test {
protected:
    TempDir root;
    std::string notebook = root.file("nb/");
    std::string textFiles = notebook + "Text Files/";
    std::string tree = notebook + "ztree.dat";

    void SetUp() override
    {
        root.write("outside.txt", "keep");
        root.write("nb/Text Files/Existing.txt", "existing note");
    }
};

TEST_F(HostileNotebook, NamesThatWouldLeaveTheTextFolderGetNamesFromTheirCaptions)
{
    const struct {
        std::string caption, fileName, safe;
    } rows[] = {
        {"Up", "../outside.txt", "Up.txt"},
        {"Up2", "../../outside.txt", "Up2.txt"},
        {"Abs", root.file("outside.txt"), "Abs.txt"},
        {"Back", "..\\..\\outside.txt", "Back.txt"},
        {"Parent", "..", "Parent.txt"},
        {"Nul parent", str("..\0x", 4), "Nul parent.txt"},     // the system would see ".."
        {"Nul only", str("\0Existing.txt", 13), "Nul only.txt"}, // ... the text folder itself
        {"Dot", ".", "Dot.txt"},
        {"Trailing", "x/", "Trailing.txt"},
        {"Existing", "", "Existing2.txt"},                       // a file holds the first name
        {str("n\0ul\x01", 5), "", "nul\x01.txt"},                // the caption's NUL goes, the control byte stays
        {"Control", "\x01\x1F\x7F.txt", "\x01\x1F\x7F.txt"},     // a legal name on this system
        {"Caf\xE9", "Caf\xE9.txt", "Caf\xE9.txt"},                // Windows-1252 names stay...
        {"Caf\xE8", "Caf\xE8.txt", "Caf\xE8.txt"},                // ... and stay two files
        {"Long", std::string(maxFileNameBytes + 1, 'n'), "Long.txt"},
    };
    std::vector<TreeRow> written;
    for (const auto& r : rows)
        written.push_back({0, r.caption, r.fileName});
    root.write("nb/ztree.dat", encodeTree(written));

    TreeLoad l = readTreeFile(tree);
    ASSERT_TRUE(l.complete);
    ASSERT_EQ(l.rows, written); // the reader keeps every byte; the names are judged afterwards
    makeFileNamesSafe(l.rows, textFiles);

    // Every note written where its row now points.
    std::set<std::string> expected = {"Text Files", "Text Files/Existing.txt", "ztree.dat"};
    for (size_t i = 0; i < l.rows.size(); ++i) {
        SCOPED_TRACE(rows[i].caption);
        EXPECT_EQ(l.rows[i].fileName, rows[i].safe);
        writeNoteFile(textFiles + l.rows[i].fileName, "note " + std::to_string(i));
        expected.insert("Text Files/" + rows[i].safe);
    }
    for (size_t i = 0; i < l.rows.size(); ++i)
        EXPECT_EQ(bytes(textFiles + l.rows[i].fileName), "note " + std::to_string(i)) << rows[i].caption;
    EXPECT_EQ(entries(notebook), expected);
    std::set<std::string> everything = {"nb", "outside.txt"};
    for (const std::string& e : expected)
        everything.insert("nb/" + e);
    EXPECT_EQ(entries(root.path()), everything);
    EXPECT_EQ(bytes(root.file("outside.txt")), "keep");
    EXPECT_EQ(bytes(textFiles + "Existing.txt"), "existing note");
}

// The reader takes strings up to 59,999 bytes; a longer one ends the tree there,
// keeping the rows before it. A name too long for the system is replaced, since
// no note could ever be saved under it.
TEST_F(HostileNotebook, StringsAtTheReadersLimit)
{
    const std::string longest(maxRecordString, 'c'), tooLong(maxRecordString + 1, 'c');
    const std::vector<TreeRow> head = {{0, "first", "first.txt"}};
    const struct {
        const char* name;
        TreeRow row;
        bool loads;
    } cases[] = {
        {"caption of 59,999", {0, longest, "x.txt"}, true},
        {"file name of 59,999", {0, "x", longest}, true},
        {"caption of 60,000", {0, tooLong, "x.txt"}, false},
        {"file name of 60,000", {0, "x", tooLong}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TreeRow> rows = head;
        rows.push_back(c.row);
        rows.push_back({0, "last", "last.txt"});
        root.write("nb/ztree.dat", encodeTree(rows));
        TreeLoad l = readTreeFile(tree);
        EXPECT_EQ(l.complete, c.loads);
        if (!c.loads) {
            EXPECT_EQ(l.rows, head);
            continue;
        }
        EXPECT_EQ(l.rows, rows);
        makeFileNamesSafe(l.rows, textFiles);
        const std::string& name = l.rows[1].fileName;
        EXPECT_LE(name.size(), maxFileNameBytes);
        // The note can be saved and read back under its name.
        writeNoteFile(textFiles + name, "text");
        EXPECT_EQ(bytes(textFiles + name), "text");
    }
    // A caption too long for a file name is cut, never inside a UTF-8 character.
    const std::string euros = [] {
        std::string s;
        for (int i = 0; i < 200; ++i)
            s += "\xE2\x82\xAC";
        return s;
    }();
    const std::string base = fileNameBase(euros);
    EXPECT_EQ(base, euros.substr(0, base.size()));
    EXPECT_EQ(base.size() % 3, 0u);
    EXPECT_LE(base.size() + 20 + 4, maxFileNameBytes);
    EXPECT_GE(base.size() + 20 + 4 + 3, maxFileNameBytes);
}

// A damaged file of many rows with one caption and no usable names must load
// as fast as any other: each row's free name is found without starting over.
TEST_F(HostileNotebook, ManyUnsafeRowsLoadInLinearTime)
{
    std::vector<TreeRow> rows(20000, TreeRow{0, "Same", ""});
    root.write("nb/ztree.dat", encodeTree(rows));
    const auto start = std::chrono::steady_clock::now();
    TreeLoad l = readTreeFile(tree);
    EXPECT_EQ(makeFileNamesSafe(l.rows, textFiles), 20000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0); // it took minutes when every row counted up from "Same.txt"
    EXPECT_EQ(l.rows[0].fileName, "Same.txt");
    EXPECT_EQ(l.rows[1].fileName, "Same2.txt");
    EXPECT_EQ(l.rows[19999].fileName, "Same20000.txt");
    std::set<std::string> names;
    for (const TreeRow& r : l.rows)
        names.insert(r.fileName);
    EXPECT_EQ(names.size(), 20000u);
}

// A note whose file is a folder or a link to nothing: reported, and a save
// never creates the file the link points to.
TEST_F(HostileNotebook, NotesThatAreFoldersOrLinksToNothing)
{
    const std::string target = root.file("elsewhere.txt");
    ASSERT_EQ(::symlink(target.c_str(), (textFiles + "Dangling.txt").c_str()), 0);
    ASSERT_TRUE(fs::create_directory(textFiles + "Folder.txt"));
    for (const std::string name : {"Dangling.txt", "Folder.txt"}) {
        SCOPED_TRACE(name);
        const std::string p = textFiles + name;
        NoteText n;
        try {
            readNoteFile(p, n);
            ADD_FAILURE() << "no exception";
        } catch (const NoteFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + p);
        }
        try {
            writeNoteFile(p, "typed");
            ADD_FAILURE() << "no exception";
        } catch (const NoteFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + p);
        }
        EXPECT_THROW(readPrintLines(p), NoteFileError);
    }
    EXPECT_FALSE(pathExists(target));
    EXPECT_TRUE(fs::is_symlink(textFiles + "Dangling.txt"));
    EXPECT_EQ(entries(textFiles), (std::set<std::string>{"Dangling.txt", "Existing.txt", "Folder.txt"}));

    // A link to a file is the user's own doing: the note is written through it.
    ASSERT_EQ(::symlink(root.file("outside.txt").c_str(), (textFiles + "Linked.txt").c_str()), 0);
    writeNoteFile(textFiles + "Linked.txt", "through the link");
    EXPECT_EQ(bytes(root.file("outside.txt")), "through the link");
    EXPECT_TRUE(fs::is_symlink(textFiles + "Linked.txt"));
}

// A note that is no regular file: a FIFO (whose open would wait for a writer
// forever), a device (/dev/zero would fill the memory), or a link to one. Each is
// refused at once as unreadable, and its file is never replaced by a save.
TEST_F(HostileNotebook, NotesThatAreNoRegularFilesAreRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo((textFiles + "Fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((textFiles + "Fifo.txt").c_str(), (textFiles + "ToFifo.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (textFiles + "Zero.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (textFiles + "Null.txt").c_str()), 0);
    std::vector<std::string> names{"Fifo.txt", "ToFifo.txt", "Zero.txt", "Null.txt"};
    // A device node of its own where this user may make one (root may).
    if (::mknod((textFiles + "Device.txt").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0)
        names.push_back("Device.txt");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string p = textFiles + name;
        const auto start = std::chrono::steady_clock::now();
        NoteText n;
        try {
            readNoteFile(p, n);
            ADD_FAILURE() << "no exception";
        } catch (const NoteFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + p);
            EXPECT_EQ(e.reason(), "not a regular file");
        }
        EXPECT_THROW(readPrintLines(p), NoteFileError);
        std::string b = "stale";
        EXPECT_EQ(readWholeFile(p, b), EINVAL);
        EXPECT_TRUE(b.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_TRUE(fs::is_fifo(textFiles + "Fifo.txt"));
}

// The disk fills up (or the file-size limit is reached) in the middle of a save.
class FullDisk : public HostileNotebook {
protected:
    // Writes beyond limit bytes of any file fail with EFBIG while it is held.
    class FileSizeLimit {
    public:
        explicit FileSizeLimit(rlim_t limit)
        {
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_old);
            rlimit raised = m_old;
            raised.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &raised);
        }
        ~FileSizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &m_old);
            std::signal(SIGXFSZ, m_oldHandler);
        }

    private:
        rlimit m_old {};
        void (*m_oldHandler)(int) = nullptr;
    };
};

TEST_F(FullDisk, NoteAndTreeSavesFailAndKeepTheOldFilesWhole)
{
    const std::vector<TreeRow> old = {{0, "Existing", "Existing.txt"}};
    writeTreeFile(tree, old);
    std::vector<TreeRow> big;
    for (int i = 0; i < 5000; ++i)
        big.push_back({0, "Node " + std::to_string(i), "Node" + std::to_string(i) + ".txt"});
    const std::string bigNote(100000, 'x');
    {
        FileSizeLimit limit(4096);
        EXPECT_THROW(writeTreeFile(tree, big), RecordFileError);
        EXPECT_THROW(writeNoteFile(textFiles + "Existing.txt", bigNote), NoteFileError);
        EXPECT_THROW(writeNoteFile(textFiles + "New.txt", bigNote), NoteFileError);
    }
    EXPECT_EQ(readTreeFile(tree).rows, old);
    EXPECT_EQ(bytes(textFiles + "Existing.txt"), "existing note");
    // No temporary file is left behind, and no empty new note.
    EXPECT_EQ(entries(notebook), (std::set<std::string>{"Text Files", "Text Files/Existing.txt", "ztree.dat"}));
}

TEST_F(FullDisk, OptionsSaveIsReportedAndTheOldFileKept)
{
    const std::string p = notebook + "zoptions.dat";
    Options o = defaultOptions({{0, 0, 800, 600}, "d/M/yy", "h:mm"});
    ASSERT_FALSE(saveOptions(p, o));
    const std::string before = bytes(p);
    o.treeWidth = 300;
    {
        FileSizeLimit limit(before.size() / 2);
        EXPECT_EQ(saveOptions(p, o), "Quillet was unable to save your options. \n\nIs the hard disk full? \nAre you "
                                     "trying to run Quillet from a read-only CD-ROM?\n\nNFile.Open  '" +
                                         p + "' Error " + std::to_string(EFBIG));
    }
    EXPECT_EQ(bytes(p), before);
    EXPECT_EQ(entries(notebook), (std::set<std::string>{"Text Files", "Text Files/Existing.txt", "zoptions.dat"}));

    // A link to a device is not written through: the device would be renamed away.
    if (fs::exists("/dev/full")) {
        ASSERT_EQ(::unlink(p.c_str()), 0);
        ASSERT_EQ(::symlink("/dev/full", p.c_str()), 0);
        EXPECT_TRUE(saveOptions(p, o));
        EXPECT_TRUE(fs::is_symlink(p));
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
        EXPECT_EQ(fs::read_symlink(p), "/dev/full");
    }
}

// A damaged tree is kept in its backup before anything replaces it; when the
// backup cannot be written whole, the damaged tree and the older backup both
// stay, and the tree is not saved.
TEST_F(FullDisk, BackupThatCannotBeWrittenKeepsTheDamagedTreeAndTheOlderBackup)
{
    std::vector<TreeRow> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back({i % 3 == 0 ? 0 : 1, "Node " + std::to_string(i), "Node" + std::to_string(i) + ".txt"});
    // Cut right after a record: it reads without failure, yet promises more rows.
    const std::string whole = encodeTree(rows);
    const std::string damaged = whole.substr(0, encodeTree({rows.begin(), rows.begin() + 100}).size());
    const std::string olderBackup = encodeTree({rows.begin(), rows.begin() + 10});
    root.write("nb/ztree.dat", damaged);
    root.write("nb/ztree.dat.bak", olderBackup);
    const TreeLoad load = readTreeFile(tree);
    ASSERT_EQ(load.rows.size(), 100u);
    ASSERT_FALSE(load.complete);

    {
        FileSizeLimit limit(damaged.size() / 2);
        const auto problem = backUpTreeFile(tree);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->rfind("Cannot create file " + tree + ".bak", 0), 0u) << *problem;
    }
    EXPECT_EQ(bytes(tree), damaged);
    EXPECT_EQ(bytes(tree + ".bak"), olderBackup);
    EXPECT_EQ(entries(notebook),
              (std::set<std::string>{"Text Files", "Text Files/Existing.txt", "ztree.dat", "ztree.dat.bak"}));

    // With room again, the backup holds the damaged tree before it is replaced.
    EXPECT_FALSE(backUpTreeFile(tree));
    EXPECT_EQ(bytes(tree + ".bak"), damaged);
    writeTreeFile(tree, load.rows);
    EXPECT_TRUE(readTreeFile(tree).complete);
    EXPECT_EQ(bytes(tree + ".bak"), damaged);
}

} // namespace
