// Bytes to screen text and back, and the note files.
#include "platform/NEncoding.h"
#include "storage/NNoteText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Each of the 256 bytes becomes exactly one UTF-16 unit. The five bytes Windows-1252 leaves
// unassigned (81, 8D, 8F, 90, 9D) become the control character of the same value, and that is what
// lets the whole table convert back without loss.
TEST(Encoding, Cp1252CoversEveryByteBothWays)
{
    std::string All;
    for (int B = 0; B < 256; ++B)
        All.push_back(char(B));
    const QString Text = Cp1252ToText(All);
    // Fatal on purpose, because the loop below indexes Text by byte value, up to 0xE9.
    ASSERT_EQ(Text.size(), 256);
    const struct {
        unsigned char Byte;
        char16_t Char;
    } Marks[] = {
        {0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
    };
    for (const auto& M : Marks)
        EXPECT_EQ(Text[M.Byte].unicode(), M.Char) << int(M.Byte);
    std::string Back;
    ASSERT_TRUE(TextToCp1252(Text, Back));
    EXPECT_EQ(Back, All);

    // U+0080 and U+009F have no byte, since 0x80 and 0x9F stand for U+20AC and U+0178, whereas
    // U+0081 does have one. 0xD83D is half of a surrogate pair.
    for (const char16_t Missing : {char16_t(0x0080), char16_t(0x009F), char16_t(0x0100), char16_t(0x2192), char16_t(0xD83D)}) {
        SCOPED_TRACE(int(Missing));
        EXPECT_FALSE(TextToCp1252(QString(QChar(Missing)), Back));
    }
}

TEST(Encoding, Utf8IsCheckedStrictly)
{
    // The literal before "bom" is split because a hex escape takes in every hex digit that
    // follows, and 'b' is one. In E2 28 AC the second byte is not a continuation byte, although
    // the length is right.
    const struct {
        std::string Bytes;
        bool Valid;
    } Cases[] = {
        {"", true},
        {"plain ascii\r\n", true},
        {"caf\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xEF\xBB\xBF" "bom", true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"caf\xE9", false},           // Windows-1252
        {"\xC3", false},              // cut short
        {"\xC0\x80", false},          // overlong NUL
        {"\xE0\x80\xAF", false},      // overlong
        {"\xF0\x8F\xBF\xBF", false},  // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE2\x82", false},
        {"\xE2\x28\xAC", false},
        {"\x80", false},
        {"\xFF", false},
    };
    for (const auto& C : Cases) {
        // PrintToString escapes the bytes, so a trace of malformed input stays readable.
        SCOPED_TRACE(testing::PrintToString(C.Bytes));
        EXPECT_EQ(IsValidUtf8(C.Bytes), C.Valid);
    }
}

TEST(Encoding, ScreenText)
{
    EXPECT_EQ(BytesToScreen("Caf\xC3\xA9"), QString::fromUtf16(u"Café"));
    // A lone E9 is not valid UTF-8, so the bytes are read as Windows-1252 and give the same text
    // as the line above.
    EXPECT_EQ(BytesToScreen("Caf\xE9"), QString::fromUtf16(u"Café"));
    EXPECT_EQ(BytesToScreen("\x80\x81"), QString::fromUtf16(u"€\u0081"));
    EXPECT_EQ(ScreenToBytes(QString::fromUtf16(u"Café €")), "Caf\xC3\xA9 \xE2\x82\xAC");
    // ScreenToBytes gives UTF-8, so only samples that are already UTF-8 can come back unchanged;
    // "Caf\xE9" would return with C3 A9 at its end.
    for (const std::string& B : {std::string("Caf\xC3\xA9"), std::string("\xF0\x9F\x98\x80"), std::string("\xEF\xBB\xBFx")})
        EXPECT_EQ(ScreenToBytes(BytesToScreen(B)), B);
}

// A note read and written back unedited keeps its bytes, whichever encoding.
TEST(NoteText, UneditedNotesKeepTheirBytes)
{
    // Cp1252 is set only for bytes that are not valid UTF-8, so plain ASCII and the empty note
    // leave it false. Line ends are "\n" in Text and CRLF in Bytes, and a byte order mark stays in
    // the text as U+FEFF. The samples use CRLF throughout because a bare "\n" would be written
    // back as CRLF.
    const struct {
        const char* Name;
        std::string Bytes;
        bool Cp1252;
        QString Text;
    } Cases[] = {
        {"windows-1252", "Caf\xE9 \x80 \x93q\x94\r\nline 2\r\n", true, QString::fromUtf16(u"Café € “q”\nline 2\n")},
        {"unassigned bytes", "\x81\x8D\x8F\x90\x9D\r\n", true, QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D\n")},
        {"utf-8", "Caf\xC3\xA9 \xE2\x82\xAC\r\n\ttab\r\n\r\n", false, QString::fromUtf16(u"Café €\n\ttab\n\n")},
        {"utf-8 with bom", "\xEF\xBB\xBFx\r\ny", false, QChar(0xFEFF) + QStringLiteral("x\ny")},
        {"ascii", "a\r\nb", false, QStringLiteral("a\nb")},
        {"empty", "", false, QString()},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TNoteText N = DecodeNote(C.Bytes);
        EXPECT_EQ(N.Cp1252, C.Cp1252);
        EXPECT_EQ(N.Text, C.Text);
        EXPECT_EQ(EncodeNote(N.Text, N.Cp1252), C.Bytes);
    }
}

TEST(NoteText, LineEnds)
{
    // CRLF is one line end, while a lone CR or LF is one each. So "d\r\r\ne" has two breaks (CR,
    // then CRLF), and the closing "\n\r" is two as well.
    EXPECT_EQ(DecodeNote("a\nb\rc\r\nd\r\r\ne\n\r").Text, QStringLiteral("a\nb\nc\nd\n\ne\n\n"));
    // Qt's paragraph and line separators also count as line ends, and a CRLF already in the text
    // must not turn into two.
    const QString Typed = QStringLiteral("a\nb") + QChar(QChar::ParagraphSeparator) + "c" + QChar(QChar::LineSeparator) +
                          "d\r\ne\rf";
    EXPECT_EQ(EncodeNote(Typed, false), "a\r\nb\r\nc\r\nd\r\ne\r\nf");
}

TEST(NoteText, EncodingOfNewText)
{
    const QString Fits = QString::fromUtf16(u"Café €");
    const QString Arrow = QString::fromUtf16(u"Café →");
    EXPECT_EQ(EncodeNote(Fits, true), "Caf\xE9 \x80");
    EXPECT_EQ(EncodeNote(Fits, false), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(EncodeNote(Arrow, true), "Caf\xC3\xA9 \xE2\x86\x92"); // does not fit: the whole note becomes UTF-8
}

class NoteFileTest : public ::testing::Test {
protected:
    TTempDir Dir;
};

TEST_F(NoteFileTest, Reading)
{
    // Filled beforehand so that the missing file is seen to reset both fields, not just to return
    // false.
    TNoteText N;
    N.Text = "stale";
    N.Cp1252 = true;
    EXPECT_FALSE(ReadNoteFile(Dir.File("none.txt"), N));
    EXPECT_TRUE(N.Text.isEmpty());
    EXPECT_FALSE(N.Cp1252);
    EXPECT_FALSE(Dir.Exists("none.txt"));

    Dir.Write("a.txt", "Caf\xE9\r\nx");
    EXPECT_TRUE(ReadNoteFile(Dir.File("a.txt"), N));
    EXPECT_EQ(N.Text, QString::fromUtf16(u"Café\nx"));
    EXPECT_TRUE(N.Cp1252);

    // The result tells an empty note (true) from a missing one (false); the text is empty in both
    // cases.
    Dir.Write("empty.txt", "");
    EXPECT_TRUE(ReadNoteFile(Dir.File("empty.txt"), N));
    EXPECT_TRUE(N.Text.isEmpty());

    // A path that exists but cannot be read as a file throws, unlike a missing one.
    QDir().mkpath(QString::fromStdString(Dir.File("folder.txt")));
    try {
        ReadNoteFile(Dir.File("folder.txt"), N);
        ADD_FAILURE() << "no exception";
    } catch (const ENoteFile& E) {
        EXPECT_EQ(std::string(E.what()), "Cannot open file " + Dir.File("folder.txt"));
    }
}

TEST_F(NoteFileTest, WritingCreatesFoldersAndReplacesWhole)
{
    const std::string P = Dir.File("Text Files/sub/Note.txt");
    // Neither folder exists yet. The missing file must also not pass for an unchanged empty one,
    // or nothing would be created.
    WriteNoteFile(P, "");
    EXPECT_TRUE(Dir.Exists("Text Files/sub/Note.txt")); // an empty note still gets its file
    EXPECT_EQ(Dir.Read("Text Files/sub/Note.txt"), "");
    WriteNoteFile(P, "one\r\ntwo");
    EXPECT_EQ(Dir.Read("Text Files/sub/Note.txt"), "one\r\ntwo");
    // Going from 8 bytes to 1 would expose a leftover tail if the old content were overwritten
    // without being cut.
    WriteNoteFile(P, "1");
    EXPECT_EQ(Dir.Read("Text Files/sub/Note.txt"), "1");
    // Hidden is included so that a leftover temporary file with a dot name would be listed too.
    EXPECT_EQ(QDir(QString::fromStdString(Dir.File("Text Files/sub"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Note.txt"}); // nothing left aside
}

TEST_F(NoteFileTest, UnchangedNoteIsNotRewritten)
{
    const std::string P = Dir.File("n.txt");
    WriteNoteFile(P, "same");
    const QString Q = QString::fromStdString(P);
    // Dated three days back because times are compared in whole seconds, and a rewrite within the
    // same second would otherwise go unnoticed.
    const QDateTime Old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile F(Q);
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        ASSERT_TRUE(F.setFileTime(Old, QFileDevice::FileModificationTime));
    }
    WriteNoteFile(P, "same");
    EXPECT_EQ(QFileInfo(Q).lastModified().toSecsSinceEpoch(), Old.toSecsSinceEpoch());
    WriteNoteFile(P, "sane"); // same length, other bytes
    EXPECT_EQ(Dir.Read("n.txt"), "sane");
    EXPECT_NE(QFileInfo(Q).lastModified().toSecsSinceEpoch(), Old.toSecsSinceEpoch());
}

TEST_F(NoteFileTest, WriteFailureNamesTheFile)
{
    QDir().mkpath(QString::fromStdString(Dir.File("folder.txt")));
    Dir.Write("file", "x"); // a file where a folder is needed
    // The first path is itself a folder, the second needs a folder where a regular file stands.
    // Both must report the full note path.
    for (const std::string& P : {Dir.File("folder.txt"), Dir.File("file/n.txt")}) {
        SCOPED_TRACE(P);
        try {
            WriteNoteFile(P, "text");
            ADD_FAILURE() << "no exception";
        } catch (const ENoteFile& E) {
            EXPECT_EQ(std::string(E.what()), "Cannot create file " + P);
        }
    }
    EXPECT_EQ(Dir.Read("file"), "x");
}

} // namespace
