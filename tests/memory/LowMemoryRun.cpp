// The real main window in a process of its own, run out of address space on
// purpose: the test (tests/ui/OutOfMemoryTest.cpp) sees how it ends.
//
//   quillet_low_memory_run NOTEBOOK MODE HEADROOM_MB
//
// The notebook's first note is shown at the start. Then, by mode:
//   save     "!" is typed at the note's end, the address space is limited to
//            what is in use plus HEADROOM_MB, and the note is saved;
//   load     the limit is set, then the second note is selected and loaded;
//   paste    a text of the note's size is put on the clipboard, the limit is
//            set, and it is pasted at the note's end;
//   measure  no limit: "!" is typed and the note saved, and the memory in use
//            is reported (the editor's own, and the peak the save added).
// A notebook without a tree file gets one of the notes A.txt and B.txt.
// Every message box is answered at once and its text written on stdout as
// "box: <text>"; the window is then closed the ordinary way, which saves the
// note. The exit status is the program's: 0, or 1 when a save was refused.
#include "core/platform/FileSystem.h"
#include "core/platform/MemoryReserve.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/Application.h"
#include "ui/controls/NoteTree.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NoteSession.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <sys/resource.h>

namespace {

long statusKb(const char* field)
{
    std::ifstream f("/proc/self/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Runs a menu item from the event loop, as a click does: a failure that
// leaves the command meets what the loop does with it.
void trigger(QWidget* window, const char* action)
{
    QMetaObject::invokeMethod(window->findChild<QAction*>(QString::fromLatin1(action)), &QAction::trigger,
                              Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

void limitAddressSpace(long headroomMb)
{
    const rlim_t limit = rlim_t(statusKb("VmSize:") + headroomMb * 1024) * 1024;
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_AS, &r) != 0)
        std::perror("setrlimit");
    std::printf("limit: %ld MB\n", long(limit >> 20));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: quillet_low_memory_run NOTEBOOK save|load|paste|measure HEADROOM_MB\n");
        return 2;
    }
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory takes terabytes of address space.
    std::printf("unsupported: built with AddressSanitizer\n");
    return 77;
#endif
    const std::string notebook = argv[1], mode = argv[2];
    const long headroom = std::atol(argv[3]);
    int qtArgc = 1;
    Application app(qtArgc, argv);
    const DataLocations l = locationsFor(notebook);
    if (!pathExists(l.treePath))
        writeTreeFile(l.treePath, {{0, "A", "A.txt"}, {0, "B", "B.txt"}});
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("box: %s\n", box->text().toUtf8().constData());
            std::fflush(stdout);
            box->accept();
        }
    });
    boxes.start(20);

    const long before = statusKb("VmRSS:");
    auto w = std::make_unique<MainWindow>(l, options, QStringList{});
    w->show();
    QCoreApplication::processEvents();
    QPlainTextEdit* editor = w->m_editor;
    std::printf("shown: %d characters\n", editor->document()->characterCount());
    std::fflush(stdout);

    if (mode == "save" || mode == "measure") {
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(QStringLiteral("!"));
        if (mode == "save") {
            limitAddressSpace(headroom);
        } else {
            std::printf("editor: %ld MB\n", (statusKb("VmRSS:") - before) / 1024);
            std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        }
        const long atSave = statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        trigger(w.get(), "saveAction");
        if (mode == "measure")
            std::printf("save peak: +%ld MB, %lld ms\n", (statusKb("VmHWM:") - atSave) / 1024, t.elapsed());
    } else if (mode == "load") {
        limitAddressSpace(headroom);
        w->m_tree->setCurrentItem(w->m_tree->nodesInOrder().at(1));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    } else if (mode == "paste") {
        QApplication::clipboard()->setText(QString(editor->document()->characterCount(), u'p'));
        limitAddressSpace(headroom);
        editor->moveCursor(QTextCursor::End);
        trigger(w.get(), "pasteAction");
    }
    std::printf("done\n");
    std::fflush(stdout);
    w->close();
    const bool kept = w->saveStateAtClose();
    w.reset();
    return kept ? 0 : 1;
}
