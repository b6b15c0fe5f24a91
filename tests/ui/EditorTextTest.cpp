// What the editor holds is what the file and the clipboard get: cut, copy and
// paste keep every character, in every encoding a note is kept in; a line
// break typed or pasted takes the note's own line end, and every other byte
// of the note stays as it was.
#include "support/TempDir.h"

#include "core/layout/LongLines.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Encoding { Utf8, Cp1252, Utf16 };

const char* encodingName(Encoding e)
{
    return e == Encoding::Utf8 ? "UTF-8" : e == Encoding::Cp1252 ? "Windows-1252" : "UTF-16LE";
}

// The bytes of a text in a note's encoding, line ends as they are in the text.
// The texts here hold no character Windows-1252 writes apart from Latin-1; a
// UTF-16LE text begins with its byte-order mark, U+FEFF.
std::string encoded(const QString& text, Encoding e)
{
    if (e == Encoding::Utf8)
        return text.toStdString();
    if (e == Encoding::Cp1252) {
        const QByteArray latin1 = text.toLatin1();
        return std::string(latin1.constData(), size_t(latin1.size()));
    }
    std::string out;
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

class EditorText : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void start(const std::string& bytes)
    {
        w.reset();
        writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
        dir.write("Text Files/A.txt", bytes);
        w = std::make_unique<MainWindow>(l, options, QStringList());
        w->show();
        QCoreApplication::processEvents();
    }
    QPlainTextEdit* editor() { return w->m_editor; }
    void trigger(const char* action) { w->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    // Document places for places in the note: one more for each joint before.
    int place(int noteAt)
    {
        int at = noteAt;
        for (int joint : joints)
            if (noteAt >= joint)
                ++at;
        return at;
    }
    void select(int from, int to)
    {
        QTextCursor c(editor()->document());
        c.setPosition(place(from));
        c.setPosition(place(to), QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }
    std::string saved()
    {
        trigger("saveAction");
        return dir.read("Text Files/A.txt");
    }
    std::vector<int> joints; // the note's places where the editor cuts its long line
};

// Cut, paste and save give the note's bytes back; what the system clipboard
// holds in between is the characters themselves, and pasting a copy elsewhere
// writes them again.
TEST_F(EditorText, CutPasteAndSaveKeepEveryCharacterInEveryEncoding)
{
    // A long line whose first joint falls at a known place: letters only, so
    // the cut is at the block length.
    QString longLine;
    for (int i = 0; i < 2 * LongLineBlockLength + 500; ++i)
        longLine += QChar(u'a' + i % 26);
    const int lineStart = 3; // after "é \n"
    const int joint = lineStart + LongLineBlockLength;
    struct Case {
        const char* name;
        QString text;    // the first line or lines of the note, after "é "
        int from, to;    // what is cut, as places in the whole note
        bool inCp1252;   // Windows-1252 can hold it
    };
    const Case cases[] = {
        {"no-break space", QStringLiteral("ab\u00A0cd"), 3, 6, true},
        {"U+2028", QStringLiteral("ab\u2028cd"), 3, 6, false},
        {"U+2029", QStringLiteral("ab\u2029cd"), 3, 6, false},
        {"U+FDD0", QStringLiteral("ab\uFDD0cd"), 3, 6, false},
        {"U+FDD2", QStringLiteral("ab\uFDD2cd"), 3, 6, false},
        {"a long line with U+2028 just before a joint",
         QStringLiteral("\n") + longLine.left(LongLineBlockLength - 2) + QChar(QChar::LineSeparator)
             + longLine.mid(LongLineBlockLength - 1),
         joint - 4, joint + 3, false},
        {"a long line with a no-break space just before a joint",
         QStringLiteral("\n") + longLine.left(LongLineBlockLength - 2) + QChar(QChar::Nbsp)
             + longLine.mid(LongLineBlockLength - 1),
         joint - 4, joint + 3, true},
    };
    for (const Encoding e : {Encoding::Utf8, Encoding::Cp1252, Encoding::Utf16}) {
        for (const Case& c : cases) {
            if (e == Encoding::Cp1252 && !c.inCp1252)
                continue;
            SCOPED_TRACE(std::string(encodingName(e)) + ", " + c.name);
            // "é" makes the Windows-1252 note no valid UTF-8.
            const QString mark = e == Encoding::Utf16 ? QStringLiteral("\uFEFF") : QString();
            const int from = c.from + int(mark.size()), to = c.to + int(mark.size());
            const QString text = mark + QStringLiteral("\u00E9 ") + c.text + QStringLiteral("\r\nline two\r\n");
            const std::string bytes = encoded(text, e);
            start(bytes);
            joints.clear();
            if (c.to > LongLineBlockLength)
                joints.push_back(joint + int(mark.size()));
            const QString cut = text.mid(from, to - from);

            select(from, to);
            trigger("cutAction");
            EXPECT_EQ(QApplication::clipboard()->text(), cut);
            trigger("pasteAction");
            EXPECT_EQ(w->noteSession()->editorNoteText(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            EXPECT_EQ(saved(), bytes);

            // A copy pasted at the end writes the same characters there; the
            // note is loaded again, with its joints where a load puts them.
            start(bytes);
            select(from, to);
            trigger("copyAction");
            EXPECT_EQ(QApplication::clipboard()->text(), cut);
            editor()->moveCursor(QTextCursor::End);
            trigger("pasteAction");
            EXPECT_EQ(saved(), encoded(text + cut, e));
        }
    }
}

// The clipboard as another Quillet leaves it: the characters come in as they
// left, a line separator included, while the same text from another program
// arrives as it gave it, its line separator a line break.
TEST_F(EditorText, TextFromAnotherQuilletKeepsItsCharactersAndTextFromElsewhereItsLines)
{
    start("one\r\ntwo\r\n");
    const QString chars = QStringLiteral("a\u2028b\u2029c\u00A0d");
    // Typed in a second note, copied there; the clipboard outlives its window.
    {
        TempDir other;
        const DataLocations ol = locationsFor(other.path());
        writeTreeFile(ol.treePath, {{0, "C", "C.txt"}});
        other.write("Text Files/C.txt", chars.toStdString());
        MainWindow second(ol, options, QStringList());
        second.show();
        QCoreApplication::processEvents();
        second.m_editor->selectAll();
        second.findChild<QAction*>(QStringLiteral("copyAction"))->trigger();
    }
    EXPECT_EQ(QApplication::clipboard()->text(), chars);
    editor()->moveCursor(QTextCursor::End);
    trigger("pasteAction");
    EXPECT_EQ(saved(), "one\r\ntwo\r\n" + chars.toStdString());

    // The same characters as plain text from another program.
    QApplication::clipboard()->setText(chars);
    editor()->moveCursor(QTextCursor::End);
    trigger("pasteAction");
    EXPECT_EQ(saved(), "one\r\ntwo\r\n" + chars.toStdString() + "a\r\nb\r\nc\xC2\xA0" "d");
}

// The characters the editor holds others with keep their own place: typed
// or pasted beside the ones they stand in for, each is saved as itself.
TEST_F(EditorText, CharactersLikeTheEditorsStandInsStayThemselves)
{
    // U+2029 and U+FDD0 are held as U+FDD2 and U+FDD3.
    start("a\xE2\x80\xA9" "b\xEF\xB7\x90" "c");
    QTextCursor c(editor()->document());
    c.setPosition(2); // after U+2029
    editor()->setTextCursor(c);
    // Typed as a key that gives the character (QTest types ASCII only).
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(u"\uFDD2"));
    QApplication::sendEvent(editor(), &key);
    c.setPosition(5); // after U+FDD0
    editor()->setTextCursor(c);
    QApplication::clipboard()->setText(QString::fromUtf16(u"\uFDD3\uFDD4"));
    trigger("pasteAction");
    EXPECT_EQ(w->noteSession()->editorNoteText(), QString::fromUtf16(u"a\u2029\uFDD2b\uFDD0\uFDD3\uFDD4c"));
    EXPECT_EQ(saved(), "a\xE2\x80\xA9\xEF\xB7\x92" "b\xEF\xB7\x90\xEF\xB7\x93\xEF\xB7\x94" "c");
}

// Enter and Shift+Enter end a line with the note's own line end, the one most
// of its lines end with; every other byte stays, and a Windows-1252 note stays
// Windows-1252.
TEST_F(EditorText, TypedLineBreaksTakeTheNotesOwnLineEnd)
{
    const struct {
        const char* name;
        const char* text;  // "|" is where the key is pressed
        const char* after; // the note afterwards, the new break written as "^"
        const char* own;
    } cases[] = {
        {"CR LF", "one \u00E9\r\ntw|o\r\nthree", "one \u00E9\r\ntw^o\r\nthree", "\r\n"},
        {"LF", "one \u00E9\ntw|o\nthree\n", "one \u00E9\ntw^o\nthree\n", "\n"},
        {"CR", "one \u00E9\rtw|o\rthree", "one \u00E9\rtw^o\rthree", "\r"},
        {"mostly LF", "one \u00E9\ntwo\r\nthr|ee\nfour\n", "one \u00E9\ntwo\r\nthr^ee\nfour\n", "\n"},
        {"mostly CR LF", "one \u00E9\r\ntwo\nthr|ee\r\nfour\r\n", "one \u00E9\r\ntwo\nthr^ee\r\nfour\r\n", "\r\n"},
        {"one line", "one \u00E9 tw|o", "one \u00E9 tw^o", "\r\n"},
    };
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Enter", Qt::NoModifier}, {"Shift+Enter", Qt::ShiftModifier}};
    for (const Encoding e : {Encoding::Utf8, Encoding::Cp1252, Encoding::Utf16}) {
        for (const auto& c : cases) {
            for (const auto& key : keys) {
                SCOPED_TRACE(std::string(encodingName(e)) + ", " + c.name + ", " + key.name);
                const QString mark = e == Encoding::Utf16 ? QStringLiteral("\uFEFF") : QString();
                QString text = mark + QString::fromUtf8(c.text);
                const int at = int(text.indexOf(u'|'));
                text.remove(at, 1);
                start(encoded(text, e));
                // The place in the editor: every line end is one character there.
                const int place = int(QString(text).left(at).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).size());
                QTextCursor cursor(editor()->document());
                cursor.setPosition(place);
                editor()->setTextCursor(cursor);
                QTest::keyClick(editor(), Qt::Key_Return, key.modifiers);
                const QString after = mark + QString::fromUtf8(c.after).replace(u'^', QString::fromLatin1(c.own));
                EXPECT_EQ(saved(), encoded(after, e));
                // And once more at the end of the note.
                editor()->moveCursor(QTextCursor::End);
                QTest::keyClick(editor(), Qt::Key_Return, key.modifiers);
                EXPECT_EQ(saved(), encoded(after + QString::fromLatin1(c.own), e));
            }
        }
    }
}

} // namespace
