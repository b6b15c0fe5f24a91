// Start-up and shut-down order: the data locations, the options before any
// window, the main window (which loads the tree), the find dialog; at the end
// the options are written only after every window is gone.
#include "app/InstanceGuard.h"
#include "core/datetime/DateStamp.h"
#include "core/datetime/LocalePatterns.h"
#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/platform/TerminationSignals.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/RescueFile.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QThread>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

// Exit statuses besides 0.
constexpr int exitNotSaved = 1;   // a close that could not be refused could not save everything in place
constexpr int exitNotRaised = 2;  // the notebook is in use and its window could not be brought forward

// Text rescued at an earlier end is named on stderr and in a box that does
// not hold the start up.
void tellRescuedText(QWidget* window, const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    QString text = QStringLiteral("Text that could not be saved when Quillet last ended was kept in:\n");
    std::fprintf(stderr, "Quillet: text that could not be saved when Quillet last ended was kept in:\n");
    for (const std::string& path : paths) {
        text += QLatin1Char('\n') + bytesToScreen(path);
        std::fprintf(stderr, "  %s\n", path.c_str());
    }
    std::fflush(stderr);
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromLatin1(appTitle), text, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->open();
}

} // namespace

int main(int argc, char** argv)
{
    // First of all, so a signal during the start is held until the window can
    // close the ordinary way.
    catchTerminationSignals();
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    installFontSubstitutes();

    // The notebook is the executable's folder, named by its bytes: a name that
    // is not valid UTF-8 (a folder copied from Windows) must still be that folder.
    const std::string programDir = programFolder();
    if (programDir.empty()) {
        const char* const problem = "Quillet cannot find the folder it was started from, where its notes are kept.";
        std::fprintf(stderr, "%s\n", problem);
        QApplication::setApplicationName(QString::fromLatin1(appTitle));
        showErrorBox(nullptr, QString::fromLatin1(problem));
        return 1;
    }
    const DataLocations locations = locationsFor(programDir);

    // A second start on a notebook that is already open brings the running
    // window to the front and ends without writing anything.
    InstanceGuard guard(locations.programDir);
    if (!guard.acquire()) {
        if (guard.notifyRunning())
            return 0;
        // The owner may have been ending just now.
        QThread::msleep(500);
        if (!guard.acquire()) {
            if (guard.notifyRunning())
                return 0;
            std::fprintf(stderr,
                         "Quillet: the notebook in %s is open in another Quillet, whose window could not be "
                         "brought to the front.\n",
                         locations.programDir.c_str());
            return exitNotRaised;
        }
    }

    // Termination signals caught so far are handled once the event loop
    // runs: the window then closes the ordinary way and the note, the tree
    // and the options are saved.
    MainWindow* running = nullptr;
    bool forced = false;
    watchTerminationSignals([&running, &forced] {
        forced = true;
        if (running) {
            running->forceClose();
            return;
        }
        // A box shown while the window is made is not waited for.
        closeModalWindows();
    });

    const FormatSettings formats = systemFormatSettings();
    Options options;
    loadOptions(locations.optionsPath, options,
                {virtualDesktop(), formats.shortDatePattern, formats.longTimePattern});

    QApplication::setApplicationName(QString::fromLatin1(appTitle));
    // No display name: the window system would append it to every title.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(programIcon());

    bool keptInPlace = true;
    bool notebookReadOnly = false;
    {
        QStringList args = QCoreApplication::arguments();
        args.removeFirst();
        auto window = std::make_unique<MainWindow>(locations, options, args, formats);
        // Lives until the end, owned by the main window; only hidden and shown.
        window->m_findDialog = new FindDialog(window.get());

        running = window.get();
        // The end of the session closes the window the ordinary way too.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                         [w = window.get()](QSessionManager&) { w->forceClose(); });

        QObject::connect(&guard, &InstanceGuard::activated, window.get(), &MainWindow::bringToFront);

        window->show();
        // A signal handled while the window was being made (a box of its own
        // was open then) closes it as soon as the loop runs.
        if (forced)
            QMetaObject::invokeMethod(window.get(), &MainWindow::forceClose, Qt::QueuedConnection);
        tellRescuedText(window.get(), takeRescueNotices(locations.programDir));
        QApplication::exec();
        running = nullptr;
        forced = forced || window->forcedClose();
        keptInPlace = window->saveStateAtClose();
        notebookReadOnly = window->notebookReadOnly();
    }

    // A notebook opened read-only is left as it was, its options too.
    if (notebookReadOnly)
        return keptInPlace ? 0 : exitNotSaved;
    if (const auto problem = saveOptions(locations.optionsPath, options)) {
        if (forced) {
            // Nobody may be there to answer a box: a logout must not wait for one.
            std::fprintf(stderr, "Quillet: %s\n", problem->c_str());
            keptInPlace = false;
        } else {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillet - Problem"), bytesToScreen(*problem),
                            QMessageBox::Ok);
            // No window is left to own it, and an owned box would have no
            // minimise or maximise box either.
            box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                               | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
            box.exec();
        }
    }
    return keptInPlace ? 0 : exitNotSaved;
}
