// Bytes to screen text and back, and the note files.
#include "core/platform/Encoding.h"
#include "core/storage/NoteFile.h"
#include "core/storage/RecordFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <filesystem>
#include <set>

namespace {

TEST(Encoding, Cp1252CoversEveryByteBothWays)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    const QString text = cp1252ToText(all);
    ASSERT_EQ(text.size(), 256);
    const struct {
        unsigned char byte;
        char16_t character;
    } marks[] = {
        {0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
    };
    for (const auto& m : marks)
        EXPECT_EQ(text[m.byte].unicode(), m.character) << int(m.byte);
    std::string back;
    ASSERT_TRUE(textToCp1252(text, back));
    EXPECT_EQ(back, all);

    for (const char16_t missing : {char16_t(0x0080), char16_t(0x009F), char16_t(0x0100), char16_t(0x2192), char16_t(0xD83D)}) {
        SCOPED_TRACE(int(missing));
        EXPECT_FALSE(textToCp1252(QString(QChar(missing)), back));
    }
}

TEST(Encoding, Utf8IsCheckedStrictly)
{
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

TEST(Encoding, ScreenText)
{
    EXPECT_EQ(bytesToScreen("Caf\xC3\xA9"), QString::fromUtf16(u"Café"));
    EXPECT_EQ(bytesToScreen("Caf\xE9"), QString::fromUtf16(u"Café"));
    EXPECT_EQ(bytesToScreen("\x80\x81"), QString::fromUtf16(u"€\u0081"));
    EXPECT_EQ(screenToBytes(QString::fromUtf16(u"Café €")), "Caf\xC3\xA9 \xE2\x82\xAC");
    for (const std::string& b : {std::string("Caf\xC3\xA9"), std::string("\xF0\x9F\x98\x80"), std::string("\xEF\xBB\xBFx")})
        EXPECT_EQ(screenToBytes(bytesToScreen(b)), b);
}

// Messages are filled in with byte strings: a path keeps its bytes in an
// English (ASCII) message, and is shown as it would be on its own in a
// translated one, so the message never mixes two encodings.
TEST(Encoding, MessagesFilledInWithBytes)
{
    const struct {
        const char* name;
        QString text;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"english, utf-8 path", QStringLiteral("Cannot open file %1"), {"/n/Caf\xC3\xA9.txt"}, "Cannot open file /n/Caf\xC3\xA9.txt"},
        {"english, windows-1252 path", QStringLiteral("Cannot open file %1"), {"/n/Caf\xE9.txt"}, "Cannot open file /n/Caf\xE9.txt"},
        {"translated, windows-1252 path", QString::fromUtf16(u"Die Datei %1 kann nicht geöffnet werden"), {"/n/Caf\xE9.txt"},
         "Die Datei /n/Caf\xC3\xA9.txt kann nicht ge\xC3\xB6" "ffnet werden"},
        {"translated, utf-8 path", QString::fromUtf16(u"Die Datei %1 kann nicht geöffnet werden"), {"/n/\xC3\xA9"},
         "Die Datei /n/\xC3\xA9 kann nicht ge\xC3\xB6" "ffnet werden"},
        {"arguments in another order", QStringLiteral("%2: %1"), {"a", "b"}, "b: a"},
        {"a marker in an argument stays", QStringLiteral("%1 and %2"), {"%2", "x"}, "%2 and x"},
        {"a marker without an argument stays", QStringLiteral("100%1 %3"), {"5"}, "1005 %3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        if (c.args.size() == 1)
            message = userMessage(c.text, {c.args[0]});
        else
            message = userMessage(c.text, {c.args[0], c.args[1]});
        EXPECT_EQ(message, c.message);
    }
}

// A note read and written back unedited keeps its bytes, whichever encoding.
TEST(NoteText, UneditedNotesKeepTheirBytes)
{
    const struct {
        const char* name;
        std::string bytes;
        bool cp1252;
        QString text;
    } cases[] = {
        {"windows-1252", "Caf\xE9 \x80 \x93q\x94\r\nline 2\r\n", true, QString::fromUtf16(u"Café € “q”\nline 2\n")},
        {"unassigned bytes", "\x81\x8D\x8F\x90\x9D\r\n", true, QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D\n")},
        {"utf-8", "Caf\xC3\xA9 \xE2\x82\xAC\r\n\ttab\r\n\r\n", false, QString::fromUtf16(u"Café €\n\ttab\n\n")},
        {"utf-8 with bom", "\xEF\xBB\xBFx\r\ny", false, QChar(0xFEFF) + QStringLiteral("x\ny")},
        {"ascii", "a\r\nb", false, QStringLiteral("a\nb")},
        {"empty", "", false, QString()},
        {"utf-16le with bom", std::string("\xFF\xFEh\0\xAC\x20\r\0\n\0\x3D\xD8\0\xDE", 14), false,
         QChar(0xFEFF) + QString::fromUtf16(u"h€\n\U0001F600")},
        {"ff fe of an odd size is windows-1252", "\xFF\xFEx", true, QString::fromUtf16(u"ÿþx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteText n = decodeNote(c.bytes);
        EXPECT_EQ(n.cp1252, c.cp1252);
        EXPECT_EQ(n.text, c.text);
        EXPECT_EQ(encodeNote(n.text, n.cp1252, n.utf16), c.bytes);
    }
}

TEST(NoteText, LineEnds)
{
    EXPECT_EQ(decodeNote("a\nb\rc\r\nd\r\r\ne\n\r").text, QStringLiteral("a\nb\nc\nd\n\ne\n\n"));
    // U+2028 and U+2029 in a note's text are characters like any other.
    const QString typed = QStringLiteral("a\nb") + QChar(QChar::ParagraphSeparator) + "c" + QChar(QChar::LineSeparator) +
                          "d\r\ne\rf";
    EXPECT_EQ(encodeNote(typed, false), "a\r\nb\xE2\x80\xA9" "c\xE2\x80\xA8" "d\r\ne\r\nf");
}

// What goes into the editor's document comes back unchanged: only the
// document's own block breaks become line ends.
TEST(NoteText, DocumentTextKeepsEveryCharacter)
{
    const QString para(QChar::ParagraphSeparator);
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"plain", QStringLiteral("a\nb\n")},
        {"no-break space and U+2028", QString::fromUtf16(u"a\u00A0b\u2028c")},
        {"U+2029", QStringLiteral("a") + para + QStringLiteral("b\n")},
        {"frame marks", QString::fromUtf16(u"\uFDD0x\uFDD1\n")},
        {"stand-ins already used", QString::fromUtf16(u"\uFDD2\uFDD3\u2029\uFDD0\uFDD4\uFDD1\uFDD5")},
        {"NUL", QString(QChar(0)) + QStringLiteral("z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentStandIns standIns;
        const QString shown = toDocumentText(c.text, standIns);
        for (const char16_t unholdable : {u'\u2029', u'\uFDD0', u'\uFDD1'})
            EXPECT_FALSE(shown.contains(QChar(unholdable)));
        // The document separates its blocks with U+2029 where the text had "\n".
        QString raw = shown;
        raw.replace(QLatin1Char('\n'), para);
        EXPECT_EQ(fromDocumentText(raw, standIns), c.text);
    }
}

TEST(NoteText, EncodingOfNewText)
{
    const QString fits = QString::fromUtf16(u"Café €");
    const QString arrow = QString::fromUtf16(u"Café →");
    EXPECT_EQ(encodeNote(fits, true), "Caf\xE9 \x80");
    EXPECT_EQ(encodeNote(fits, false), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(encodeNote(arrow, true), "Caf\xC3\xA9 \xE2\x86\x92"); // does not fit: the whole note becomes UTF-8
}

class NoteFileTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(NoteFileTest, Reading)
{
    NoteText n;
    n.text = "stale";
    n.cp1252 = true;
    EXPECT_FALSE(readNoteFile(dir.file("none.txt"), n));
    EXPECT_TRUE(n.text.isEmpty());
    EXPECT_FALSE(n.cp1252);
    EXPECT_FALSE(dir.exists("none.txt"));

    dir.write("a.txt", "Caf\xE9\r\nx");
    EXPECT_TRUE(readNoteFile(dir.file("a.txt"), n));
    EXPECT_EQ(n.text, QString::fromUtf16(u"Café\nx"));
    EXPECT_TRUE(n.cp1252);

    dir.write("empty.txt", "");
    EXPECT_TRUE(readNoteFile(dir.file("empty.txt"), n));
    EXPECT_TRUE(n.text.isEmpty());

    QDir().mkpath(QString::fromStdString(dir.file("folder.txt")));
    try {
        readNoteFile(dir.file("folder.txt"), n);
        ADD_FAILURE() << "no exception";
    } catch (const NoteFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.file("folder.txt"));
    }
}

TEST_F(NoteFileTest, WritingCreatesFoldersAndReplacesWhole)
{
    const std::string p = dir.file("Text Files/sub/Note.txt");
    writeNoteFile(p, "");
    EXPECT_TRUE(dir.exists("Text Files/sub/Note.txt")); // an empty note still gets its file
    EXPECT_EQ(dir.read("Text Files/sub/Note.txt"), "");
    writeNoteFile(p, "one\r\ntwo");
    EXPECT_EQ(dir.read("Text Files/sub/Note.txt"), "one\r\ntwo");
    writeNoteFile(p, "1");
    EXPECT_EQ(dir.read("Text Files/sub/Note.txt"), "1");
    EXPECT_EQ(QDir(QString::fromStdString(dir.file("Text Files/sub"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Note.txt"}); // nothing left aside
}

TEST_F(NoteFileTest, UnchangedNoteIsNotRewritten)
{
    const std::string p = dir.file("n.txt");
    writeNoteFile(p, "same");
    const QString q = QString::fromStdString(p);
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile f(q);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    writeNoteFile(p, "same");
    EXPECT_EQ(QFileInfo(q).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    writeNoteFile(p, "sane"); // same length, other bytes
    EXPECT_EQ(dir.read("n.txt"), "sane");
    EXPECT_NE(QFileInfo(q).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

TEST_F(NoteFileTest, WriteFailureNamesTheFile)
{
    QDir().mkpath(QString::fromStdString(dir.file("folder.txt")));
    dir.write("file", "x"); // a file where a folder is needed
    for (const std::string& p : {dir.file("folder.txt"), dir.file("file/n.txt")}) {
        SCOPED_TRACE(p);
        try {
            writeNoteFile(p, "text");
            ADD_FAILURE() << "no exception";
        } catch (const NoteFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + p);
        }
    }
    EXPECT_EQ(dir.read("file"), "x");
}

// A rename gives the new name before the tree is written and takes the old
// one away only after; a file another node names stays that node's.
TEST_F(NoteFileTest, RenameKeepsTheTextReachableAtEveryStep)
{
    const std::string text = dir.file("Text Files/");
    const auto files = [&] {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(text))
            out.insert(e.path().filename().string());
        return out;
    };
    dir.write("Text Files/Old.txt", "the text");

    // While the tree is written both names hold the text; then the old goes.
    renameNoteFile(text, "Old.txt", "New.txt", false, false, [&] {
        EXPECT_EQ(dir.read("Text Files/Old.txt"), "the text");
        EXPECT_EQ(dir.read("Text Files/New.txt"), "the text");
    });
    EXPECT_EQ(files(), std::set<std::string>{"New.txt"});

    // Shared: a copy of its own, the old file stays for the other node, and a
    // later save of the renamed note leaves it alone.
    renameNoteFile(text, "New.txt", "Mine.txt", true, true, [] {});
    EXPECT_EQ(files(), (std::set<std::string>{"New.txt", "Mine.txt"}));
    writeNoteFile(text + "Mine.txt", "changed");
    EXPECT_EQ(dir.read("Text Files/New.txt"), "the text");

    // A tree that cannot be written: the new name goes again, the old stays.
    EXPECT_THROW(renameNoteFile(text, "Mine.txt", "Third.txt", false, false,
                                [] { throw RecordFileError("NFile.Open 'ztree.dat' Error 13"); }),
                 RecordFileError);
    EXPECT_EQ(files(), (std::set<std::string>{"New.txt", "Mine.txt"}));

    // A name that is taken already is never replaced.
    EXPECT_THROW(renameNoteFile(text, "Mine.txt", "New.txt", true, false, [] { ADD_FAILURE(); }), NoteFileError);
    EXPECT_EQ(dir.read("Text Files/New.txt"), "the text");

    // A note never saved has no file to move: only the tree is written.
    bool written = false;
    renameNoteFile(text, "Unsaved.txt", "Later.txt", false, false, [&] { written = true; });
    EXPECT_TRUE(written);
    EXPECT_EQ(files(), (std::set<std::string>{"New.txt", "Mine.txt"}));
}

TEST_F(NoteFileTest, ANewNoteFileNeverReplacesAnything)
{
    const std::string text = dir.file("Text Files/");
    dir.write("Text Files/Note (copy).txt", "first");
    const auto taken = [](const std::string& s) { return s == "Note (copy)2.txt"; }; // a node's, not on disk yet
    EXPECT_EQ(writeNewNoteFile(text, "Note (copy)", "second", taken), "Note (copy)3.txt");
    EXPECT_EQ(dir.read("Text Files/Note (copy).txt"), "first");
    EXPECT_EQ(dir.read("Text Files/Note (copy)3.txt"), "second");
    EXPECT_FALSE(dir.exists("Text Files/Note (copy)2.txt"));
}

TEST_F(NoteFileTest, FingerprintTellsAnotherContentFromANewTimeStamp)
{
    const std::string p = dir.file("n.txt");
    EXPECT_FALSE(noteFingerprint(p).exists);
    dir.write("n.txt", "one");
    NoteText n;
    ASSERT_TRUE(readNoteFile(p, n));
    EXPECT_TRUE(n.fingerprint.exists);
    EXPECT_TRUE(noteFingerprint(p).sameContent(n.fingerprint));
    {
        QFile f(QString::fromStdString(p));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    }
    const NoteFingerprint touched = noteFingerprint(p);
    EXPECT_NE(touched.modifiedNs, n.fingerprint.modifiedNs);
    EXPECT_TRUE(touched.sameContent(n.fingerprint));
    dir.write("n.txt", "two"); // same size, other bytes
    EXPECT_FALSE(noteFingerprint(p).sameContent(n.fingerprint));
}

} // namespace
