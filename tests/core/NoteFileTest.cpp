// Bytes to screen text and back, and the note files.
#include "core/platform/Encoding.h"
#include "core/storage/NoteFile.h"
#include "core/storage/RecordFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <set>

#include <sys/stat.h>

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
        {"ff fe and a lone surrogate is windows-1252", std::string("\xFF\xFE" "a\xDF", 4), true,
         QString::fromUtf16(u"ÿþaß")},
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

// Each line keeps the line end it had; the note's own line end is the kind
// most of its lines end with, and a note read and written back as it was
// read gives the same bytes.
TEST(NoteText, EachLineKeepsItsLineEnd)
{
    const struct {
        const char* name;
        std::string bytes;
        LineEnd own;
        std::vector<LineEndAt> other;
    } cases[] = {
        {"CR LF", "a\r\nb\r\nc", LineEnd::CrLf, {}},
        {"LF", "a\nb\n", LineEnd::Lf, {}},
        {"CR", "a\rb\r", LineEnd::Cr, {}},
        {"mostly LF", "a\nb\r\nc\nd\r", LineEnd::Lf, {{1, LineEnd::CrLf}, {3, LineEnd::Cr}}},
        {"a tie takes CR LF", "a\nb\r\nc", LineEnd::CrLf, {{0, LineEnd::Lf}}},
        {"LF and CR tie: LF", "a\rb\nc", LineEnd::Lf, {{0, LineEnd::Cr}}},
        {"one line", "just one", LineEnd::CrLf, {}},
        {"empty", "", LineEnd::CrLf, {}},
        {"CR before CR LF", "a\r\r\nb\n\r", LineEnd::Cr, {{1, LineEnd::CrLf}, {2, LineEnd::Lf}}},
        {"LF CR is two line ends", "a\n\rb", LineEnd::Lf, {{1, LineEnd::Cr}}},
        {"UTF-16LE", std::string("\xFF\xFEx\0\n\0y\0\r\0\n\0z\0\n\0", 16), LineEnd::Lf, {{1, LineEnd::CrLf}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteText n = decodeNote(c.bytes);
        EXPECT_FALSE(n.text.contains(u'\r'));
        EXPECT_EQ(n.lineEnd, c.own);
        EXPECT_EQ(n.otherLineEnds, c.other);
        EXPECT_EQ(encodeNote(n), c.bytes);
    }
}

// A text whose lines are given the note's line ends: every line end not named
// is the note's own, the named ones keep their kind.
TEST(NoteText, ATextIsWrittenWithTheLineEndsItIsGiven)
{
    const QString text = QStringLiteral("one\ntwo\nthree\nfour");
    EXPECT_EQ(encodeNote(noteTextSource(text, LineEnd::Lf), NoteEncoding::Utf8), "one\ntwo\nthree\nfour");
    EXPECT_EQ(encodeNote(noteTextSource(text, LineEnd::Lf, {{1, LineEnd::CrLf}, {2, LineEnd::Cr}}), NoteEncoding::Utf8),
              "one\ntwo\r\nthree\rfour");
    EXPECT_EQ(encodeNote(noteTextSource(text, LineEnd::Cr), NoteEncoding::Utf16Le),
              std::string("o\0n\0e\0\r\0t\0w\0o\0\r\0t\0h\0r\0e\0e\0\r\0f\0o\0u\0r\0", 36));
    // Windows-1252 only while every character fits.
    const QString accents = QString::fromUtf16(u"Café €\nx");
    EXPECT_EQ(noteEncoding(noteTextSource(accents), true, false), NoteEncoding::Cp1252);
    EXPECT_EQ(noteEncoding(noteTextSource(accents + QChar(0x2192)), true, false), NoteEncoding::Utf8);
    EXPECT_EQ(noteEncoding(noteTextSource(accents), false, false), NoteEncoding::Utf8);
    EXPECT_EQ(noteEncoding(noteTextSource(accents), true, true), NoteEncoding::Utf16Le);
}

// FF FE starts a UTF-16LE note only when what follows is UTF-16LE text: an
// even size and surrogates in pairs. Anything else is read as the other
// encodings are, and keeps its bytes.
TEST(NoteText, OnlyValidUtf16leIsReadAsUtf16le)
{
    const struct {
        const char* name;
        std::string bytes;
        bool utf16, cp1252;
    } cases[] = {
        {"text", std::string("\xFF\xFEh\0i\0", 6), true, false},
        {"a pair", std::string("\xFF\xFE\x3D\xD8\0\xDE", 6), true, false},
        {"the mark alone", "\xFF\xFE", true, false},
        {"a lone high surrogate", std::string("\xFF\xFE\x3D\xD8x\0", 6), false, true},
        {"a high surrogate at the end", std::string("\xFF\xFEx\0\x3D\xD8", 6), false, true},
        {"a lone low surrogate", std::string("\xFF\xFE" "a\xDF\r\n", 6), false, true},
        {"two highs", std::string("\xFF\xFE\x3D\xD8\x3D\xD8\0\xDE", 8), false, true},
        {"an odd size", "\xFF\xFEx", false, true},
        {"no mark", std::string("h\0i\0", 4), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteText n = decodeNote(c.bytes);
        EXPECT_EQ(n.utf16, c.utf16);
        EXPECT_EQ(n.cp1252, c.cp1252);
        EXPECT_EQ(encodeNote(n), c.bytes);
    }
    EXPECT_EQ(decodeNote(std::string("\xFF\xFE" "a\xDF\r\n", 6)).text, QString::fromUtf16(u"ÿþaß\n"));
}

// A note's bytes streamed in pieces are the bytes it has whole; a failing
// write stops the stream, and the digest is the hash of those bytes.
TEST(NoteText, StreamedBytesAreTheWholeBytes)
{
    QString text;
    for (int i = 0; i < 50000; ++i)
        text += QString::fromUtf16(u"line \u00E9\u20AC\U0001F600 ") + QString::number(i) + u'\n';
    const NoteTextSource source = noteTextSource(text, LineEnd::Lf);
    for (const NoteEncoding e : {NoteEncoding::Utf8, NoteEncoding::Utf16Le}) {
        SCOPED_TRACE(int(e));
        std::string whole, pieces;
        size_t largest = 0, calls = 0;
        EXPECT_EQ(encodeNote(source, e, [&](const char* data, size_t size) {
                      pieces.append(data, size);
                      largest = std::max(largest, size);
                      ++calls;
                      return 0;
                  }),
                  0);
        if (e == NoteEncoding::Utf8) {
            whole = text.toStdString();
        } else {
            for (const QChar ch : text) {
                whole += char(ch.unicode() & 0xFF);
                whole += char(ch.unicode() >> 8);
            }
        }
        EXPECT_EQ(pieces, whole);
        EXPECT_GT(calls, 10u);
        EXPECT_LE(largest, size_t(64 * 1024));
        ContentHasher h;
        h.add(whole.data(), whole.size());
        const NoteFingerprint digest = noteDigest(source, e);
        EXPECT_EQ(digest.size, int64_t(whole.size()));
        EXPECT_EQ(digest.contentHash, h.value());
    }
    size_t calls = 0;
    EXPECT_EQ(encodeNote(source, NoteEncoding::Utf8, [&](const char*, size_t) { return ++calls == 2 ? ENOSPC : 0; }),
              ENOSPC);
    EXPECT_EQ(calls, 2u);
}

// The hash of bytes does not depend on how they are cut, and tells apart
// bytes that differ anywhere, by trailing zeros too.
TEST(NoteText, TheContentHashIsTheSameHoweverTheBytesAreCut)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char(i * 7);
    ContentHasher whole;
    whole.add(bytes.data(), bytes.size());
    for (const size_t step : {size_t(1), size_t(3), size_t(7), size_t(8), size_t(9), size_t(500), size_t(999)}) {
        SCOPED_TRACE(step);
        ContentHasher cut;
        for (size_t at = 0; at < bytes.size(); at += step)
            cut.add(bytes.data() + at, std::min(step, bytes.size() - at));
        EXPECT_EQ(cut.value(), whole.value());
        EXPECT_EQ(cut.size(), bytes.size());
    }
    const auto hash = [](const std::string& s) {
        ContentHasher h;
        h.add(s.data(), s.size());
        return h.value();
    };
    std::set<uint64_t> values;
    for (const std::string& s : {std::string(), std::string(1, '\0'), std::string(2, '\0'), std::string(8, '\0'),
                                 std::string(9, '\0'), std::string("a"), std::string("b"), bytes, bytes + '\0'})
        values.insert(hash(s));
    EXPECT_EQ(values.size(), 9u);
    std::string flipped = bytes;
    flipped[500] ^= 1;
    EXPECT_NE(hash(flipped), hash(bytes));
}

// Streamed into the file: the bytes land whole, the fingerprint is of them,
// and a file that holds them already is left alone.
TEST_F(NoteFileTest, ANoteStreamedIntoItsFile)
{
    const std::string p = dir.file("Text Files/n.txt");
    const QString text = QStringLiteral("one\ntwo\nthree");
    const NoteTextSource source = noteTextSource(text, LineEnd::Lf, {{1, LineEnd::Cr}});
    const NoteFingerprint digest = noteDigest(source, NoteEncoding::Utf8);
    const NoteFingerprint written = writeNoteFile(p, source, NoteEncoding::Utf8, noteFingerprint(p));
    EXPECT_EQ(dir.read("Text Files/n.txt"), "one\ntwo\rthree");
    EXPECT_TRUE(written.sameContent(digest));
    EXPECT_TRUE(written.sameContent(noteFingerprint(p)));
    EXPECT_TRUE(noteFingerprint(p).sameStatus([&] {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st;
    }()));
    const QString q = QString::fromStdString(p);
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile f(q);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The file holds these bytes already: it is left alone, and nothing is left aside.
    const NoteFingerprint held = noteFingerprint(p);
    EXPECT_TRUE(writeNoteFile(p, source, NoteEncoding::Utf8, held).sameStatus([&] {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st;
    }()));
    EXPECT_EQ(QFileInfo(q).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(QDir(QString::fromStdString(dir.file("Text Files"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"n.txt"});
    // Other bytes replace it.
    writeNoteFile(p, noteTextSource(text, LineEnd::Lf), NoteEncoding::Utf8, held);
    EXPECT_EQ(dir.read("Text Files/n.txt"), "one\ntwo\nthree");
    EXPECT_EQ(writeNewNoteFile(dir.file("Text Files/"), "copy", source, NoteEncoding::Utf16Le,
                               [](const std::string&) { return false; }),
              "copy.txt");
    EXPECT_EQ(dir.read("Text Files/copy.txt"), std::string("o\0n\0e\0\n\0t\0w\0o\0\r\0t\0h\0r\0e\0e\0", 26));
}

} // namespace
