// Damaged and hostile notebooks: tree files with names meant to escape the
// text folder, strings at the reader's limit, a full disk under every kind of
// save. None may crash, write outside the notebook or cost a readable note.
#include "platform/NFileSys.h"
#include "print/NPrint.h"
#include "storage/NFile.h"
#include "storage/NNoteText.h"
#include "storage/NOptions.h"
#include "storage/NTreeData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every entry under a folder, as the bytes of its path below it.
std::set<std::string> Entries(const std::string& Folder)
{
    std::set<std::string> Out;
    for (const auto& E : fs::recursive_directory_iterator(Folder))
        Out.insert(fs::relative(E.path(), Folder).string());
    return Out;
}

std::string Bytes(const std::string& Path)
{
    std::string B;
    EXPECT_EQ(ReadWholeFile(Path, B), 0) << Path;
    return B;
}

std::string Str(const char* S, size_t N)
{
    return std::string(S, N);
}

// A notebook folder "nb/" with a file beside it that no save may touch.
class HostileNotebook : public ::testing::Test {
protected:
    TTempDir Root;
    std::string Notebook = Root.File("nb/");
    std::string TextFiles = Notebook + "Text Files/";
    std::string Tree = Notebook + "ztree.dat";

    void SetUp() override
    {
        Root.Write("outside.txt", "keep");
        Root.Write("nb/Text Files/Existing.txt", "existing note");
    }
};

TEST_F(HostileNotebook, NamesThatWouldLeaveTheTextFolderGetNamesFromTheirCaptions)
{
    const struct {
        std::string Caption, FileName, Safe;
    } Rows[] = {
        {"Up", "../outside.txt", "Up.txt"},
        {"Up2", "../../outside.txt", "Up2.txt"},
        {"Abs", Root.File("outside.txt"), "Abs.txt"},
        {"Back", "..\\..\\outside.txt", "Back.txt"},
        {"Parent", "..", "Parent.txt"},
        {"Nul parent", Str("..\0x", 4), "Nul parent.txt"},     // the system would see ".."
        {"Nul only", Str("\0Existing.txt", 13), "Nul only.txt"}, // ... the text folder itself
        {"Dot", ".", "Dot.txt"},
        {"Trailing", "x/", "Trailing.txt"},
        {"Existing", "", "Existing2.txt"},                       // a file holds the first name
        {Str("n\0ul\x01", 5), "", "nul\x01.txt"},                // the caption's NUL goes, the control byte stays
        {"Control", "\x01\x1F\x7F.txt", "\x01\x1F\x7F.txt"},     // a legal name on this system
        {"Caf\xE9", "Caf\xE9.txt", "Caf\xE9.txt"},                // Windows-1252 names stay...
        {"Caf\xE8", "Caf\xE8.txt", "Caf\xE8.txt"},                // ... and stay two files
        {"Long", std::string(MaxFileNameBytes + 1, 'n'), "Long.txt"},
    };
    std::vector<TTreeRow> Written;
    for (const auto& R : Rows)
        Written.push_back({0, R.Caption, R.FileName});
    Root.Write("nb/ztree.dat", EncodeTree(Written));

    TTreeLoad L = ReadTreeFile(Tree);
    ASSERT_TRUE(L.Complete);
    ASSERT_EQ(L.Rows, Written); // the reader keeps every byte; the names are judged afterwards
    MakeFileNamesSafe(L.Rows, TextFiles);

    // Every note written where its row now points.
    std::set<std::string> Expected = {"Text Files", "Text Files/Existing.txt", "ztree.dat"};
    for (size_t I = 0; I < L.Rows.size(); ++I) {
        SCOPED_TRACE(Rows[I].Caption);
        EXPECT_EQ(L.Rows[I].FileName, Rows[I].Safe);
        WriteNoteFile(TextFiles + L.Rows[I].FileName, "note " + std::to_string(I));
        Expected.insert("Text Files/" + Rows[I].Safe);
    }
    for (size_t I = 0; I < L.Rows.size(); ++I)
        EXPECT_EQ(Bytes(TextFiles + L.Rows[I].FileName), "note " + std::to_string(I)) << Rows[I].Caption;
    EXPECT_EQ(Entries(Notebook), Expected);
    std::set<std::string> Everything = {"nb", "outside.txt"};
    for (const std::string& E : Expected)
        Everything.insert("nb/" + E);
    EXPECT_EQ(Entries(Root.Path()), Everything);
    EXPECT_EQ(Bytes(Root.File("outside.txt")), "keep");
    EXPECT_EQ(Bytes(TextFiles + "Existing.txt"), "existing note");
}

// The reader takes strings up to 59,999 bytes; a longer one ends the tree there,
// keeping the rows before it. A name too long for the system is replaced, since
// no note could ever be saved under it.
TEST_F(HostileNotebook, StringsAtTheReadersLimit)
{
    const std::string Longest(MaxRecordString, 'c'), TooLong(MaxRecordString + 1, 'c');
    const std::vector<TTreeRow> Head = {{0, "first", "first.txt"}};
    const struct {
        const char* Name;
        TTreeRow Row;
        bool Loads;
    } Cases[] = {
        {"caption of 59,999", {0, Longest, "x.txt"}, true},
        {"file name of 59,999", {0, "x", Longest}, true},
        {"caption of 60,000", {0, TooLong, "x.txt"}, false},
        {"file name of 60,000", {0, "x", TooLong}, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<TTreeRow> Rows = Head;
        Rows.push_back(C.Row);
        Rows.push_back({0, "last", "last.txt"});
        Root.Write("nb/ztree.dat", EncodeTree(Rows));
        TTreeLoad L = ReadTreeFile(Tree);
        EXPECT_EQ(L.Complete, C.Loads);
        if (!C.Loads) {
            EXPECT_EQ(L.Rows, Head);
            continue;
        }
        EXPECT_EQ(L.Rows, Rows);
        MakeFileNamesSafe(L.Rows, TextFiles);
        const std::string& Name = L.Rows[1].FileName;
        EXPECT_LE(Name.size(), MaxFileNameBytes);
        // The note can be saved and read back under its name.
        WriteNoteFile(TextFiles + Name, "text");
        EXPECT_EQ(Bytes(TextFiles + Name), "text");
    }
    // A caption too long for a file name is cut, never inside a UTF-8 character.
    const std::string Euros = [] {
        std::string S;
        for (int I = 0; I < 200; ++I)
            S += "\xE2\x82\xAC";
        return S;
    }();
    const std::string Base = FileNameBase(Euros);
    EXPECT_EQ(Base, Euros.substr(0, Base.size()));
    EXPECT_EQ(Base.size() % 3, 0u);
    EXPECT_LE(Base.size() + 20 + 4, MaxFileNameBytes);
    EXPECT_GE(Base.size() + 20 + 4 + 3, MaxFileNameBytes);
}

// A damaged file of many rows with one caption and no usable names must load
// as fast as any other: each row's free name is found without starting over.
TEST_F(HostileNotebook, ManyUnsafeRowsLoadInLinearTime)
{
    std::vector<TTreeRow> Rows(20000, TTreeRow{0, "Same", ""});
    Root.Write("nb/ztree.dat", EncodeTree(Rows));
    const auto Start = std::chrono::steady_clock::now();
    TTreeLoad L = ReadTreeFile(Tree);
    EXPECT_EQ(MakeFileNamesSafe(L.Rows, TextFiles), 20000);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    EXPECT_LT(Seconds, 5.0); // it took minutes when every row counted up from "Same.txt"
    EXPECT_EQ(L.Rows[0].FileName, "Same.txt");
    EXPECT_EQ(L.Rows[1].FileName, "Same2.txt");
    EXPECT_EQ(L.Rows[19999].FileName, "Same20000.txt");
    std::set<std::string> Names;
    for (const TTreeRow& R : L.Rows)
        Names.insert(R.FileName);
    EXPECT_EQ(Names.size(), 20000u);
}

// A note whose file is a folder or a link to nothing: reported, and a save
// never creates the file the link points to.
TEST_F(HostileNotebook, NotesThatAreFoldersOrLinksToNothing)
{
    const std::string Target = Root.File("elsewhere.txt");
    ASSERT_EQ(::symlink(Target.c_str(), (TextFiles + "Dangling.txt").c_str()), 0);
    ASSERT_TRUE(fs::create_directory(TextFiles + "Folder.txt"));
    for (const std::string Name : {"Dangling.txt", "Folder.txt"}) {
        SCOPED_TRACE(Name);
        const std::string P = TextFiles + Name;
        TNoteText N;
        try {
            ReadNoteFile(P, N);
            ADD_FAILURE() << "no exception";
        } catch (const ENoteFile& E) {
            EXPECT_EQ(std::string(E.what()), "Cannot open file " + P);
        }
        try {
            WriteNoteFile(P, "typed");
            ADD_FAILURE() << "no exception";
        } catch (const ENoteFile& E) {
            EXPECT_EQ(std::string(E.what()), "Cannot create file " + P);
        }
        EXPECT_THROW(ReadPrintLines(P), ENoteFile);
    }
    EXPECT_FALSE(PathExists(Target));
    EXPECT_TRUE(fs::is_symlink(TextFiles + "Dangling.txt"));
    EXPECT_EQ(Entries(TextFiles), (std::set<std::string>{"Dangling.txt", "Existing.txt", "Folder.txt"}));

    // A link to a file is the user's own doing: the note is written through it.
    ASSERT_EQ(::symlink(Root.File("outside.txt").c_str(), (TextFiles + "Linked.txt").c_str()), 0);
    WriteNoteFile(TextFiles + "Linked.txt", "through the link");
    EXPECT_EQ(Bytes(Root.File("outside.txt")), "through the link");
    EXPECT_TRUE(fs::is_symlink(TextFiles + "Linked.txt"));
}

// The disk fills up (or the file-size limit is reached) in the middle of a save.
class FullDisk : public HostileNotebook {
protected:
    // Writes beyond Limit bytes of any file fail with EFBIG while it is held.
    class TFileSizeLimit {
    public:
        explicit TFileSizeLimit(rlim_t Limit)
        {
            OldHandler = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &Old);
            rlimit New = Old;
            New.rlim_cur = Limit;
            ::setrlimit(RLIMIT_FSIZE, &New);
        }
        ~TFileSizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &Old);
            std::signal(SIGXFSZ, OldHandler);
        }

    private:
        rlimit Old {};
        void (*OldHandler)(int) = nullptr;
    };
};

TEST_F(FullDisk, NoteAndTreeSavesFailAndKeepTheOldFilesWhole)
{
    const std::vector<TTreeRow> Old = {{0, "Existing", "Existing.txt"}};
    WriteTreeFile(Tree, Old);
    std::vector<TTreeRow> Big;
    for (int I = 0; I < 5000; ++I)
        Big.push_back({0, "Node " + std::to_string(I), "Node" + std::to_string(I) + ".txt"});
    const std::string BigNote(100000, 'x');
    {
        TFileSizeLimit Limit(4096);
        EXPECT_THROW(WriteTreeFile(Tree, Big), ENFile);
        EXPECT_THROW(WriteNoteFile(TextFiles + "Existing.txt", BigNote), ENoteFile);
        EXPECT_THROW(WriteNoteFile(TextFiles + "New.txt", BigNote), ENoteFile);
    }
    EXPECT_EQ(ReadTreeFile(Tree).Rows, Old);
    EXPECT_EQ(Bytes(TextFiles + "Existing.txt"), "existing note");
    // No temporary file is left behind, and no empty new note.
    EXPECT_EQ(Entries(Notebook), (std::set<std::string>{"Text Files", "Text Files/Existing.txt", "ztree.dat"}));
}

TEST_F(FullDisk, OptionsSaveIsReportedTheFileRemovedAndTheNextStartUsesDefaults)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string P = Notebook + "zoptions.dat";
    ASSERT_EQ(::symlink("/dev/full", P.c_str()), 0);
    TOptions O = DefaultOptions({{0, 0, 800, 600}, "d/M/yy", "h:mm"});
    O.TreeWidth = 300;
    EXPECT_EQ(SaveOptions(P, O), "Quillet was unable to save your options. \n\nIs the hard disk full? \nAre you trying "
                                 "to run Quillet from a read-only CD-ROM?\n\nNFile.Write '" +
                                     P + "' Error " + std::to_string(ENOSPC));
    EXPECT_FALSE(PathExists(P));
    EXPECT_TRUE(fs::is_character_file("/dev/full")); // only the link went
    const TOptionDefaults D = {{0, 0, 1024, 768}, "dd/MM/yyyy", "HH:mm:ss"};
    TOptions Next = O;
    EXPECT_FALSE(LoadOptions(P, Next, D));
    EXPECT_EQ(Next, DefaultOptions(D));

    // The tree's temporary file on a full device: the old tree stays.
    WriteTreeFile(Tree, {{0, "Existing", "Existing.txt"}});
    ASSERT_EQ(::symlink("/dev/full", (Tree + ".tmp").c_str()), 0);
    EXPECT_THROW(WriteTreeFile(Tree, {{0, "Other", "Other.txt"}}), ENFile);
    EXPECT_EQ(ReadTreeFile(Tree).Rows, (std::vector<TTreeRow>{{0, "Existing", "Existing.txt"}}));
    EXPECT_FALSE(PathExists(Tree + ".tmp"));
}

} // namespace
