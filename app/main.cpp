// Start-up and shut-down order: the command line, the data locations, the options before any
// window, the main window (which loads the tree), the find dialog; at the end
// the options are written only after every window is gone.
#include "app/InstanceGuard.h"
#include "core/datetime/DateStamp.h"
#include "core/datetime/LocalePatterns.h"
#include "core/platform/Encoding.h"
#include "core/platform/FileSystem.h"
#include "core/platform/TerminationSignals.h"
#include "core/startup/CommandLine.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/RescueFile.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/main/NotebookSync.h"
#include "ui/Application.h"
#include "ui/Translations.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QThread>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exit statuses besides 0.
constexpr int exitNotSaved = 1;   // a close that could not be refused could not save everything in place
constexpr int exitNotRaised = 2;  // the notebook is in use and its window could not be brought forward, or cannot be locked
constexpr int exitUsage = 2;      // an option that is not known or lacks its value

// Text rescued at an earlier end is named on stderr and in a box that does
// not hold the start up.
void tellRescuedText(QWidget* window, const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    QString text = QCoreApplication::translate("main", "Text that could not be saved when Quillet last ended was kept in:")
                   + QLatin1Char('\n');
    std::fprintf(stderr, "Quillet: text that could not be saved when Quillet last ended was kept in:\n");
    for (const std::string& path : paths) {
        text += QLatin1Char('\n') + bytesToScreen(path);
        std::fprintf(stderr, "  %s\n", path.c_str());
    }
    if (std::any_of(paths.begin(), paths.end(), isRescuedTree)) {
        text += QStringLiteral("\n\n")
                + QCoreApplication::translate("main", "The tree of notes kept then has been taken into this notebook's tree.");
        std::fprintf(stderr, "Quillet: the tree of notes kept then has been taken into this notebook's tree.\n");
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

    // Our own options are answered or taken out before Qt sees the rest, so
    // that --help and --version need no display.
    const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "quillet: %s\nTry 'quillet --help'.\n", commandLine.error.c_str());
        return exitUsage;
    }
    // The notebook is found from the executable's folder, named by its bytes:
    // a name that is not valid UTF-8 (a folder copied from Windows) must still
    // be that folder.
    const std::string programDir = programFolder();
    const std::string notebookDir
        = programDir.empty() ? std::string()
                             : notebookFolder(currentNotebookFacts(programDir), commandLine.notebook.value_or(""));
    if (commandLine.help || commandLine.version) {
        if (commandLine.help)
            std::fputs(usageText(notebookDir).c_str(), stdout);
        else
            std::printf("quillet %s\n", QUILLET_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    int qtArgc = 1 + int(commandLine.rest.size());
    std::vector<char*> qtArgv{argv[0]};
    std::vector<std::string> rest = commandLine.rest;
    for (std::string& arg : rest)
        qtArgv.push_back(arg.data());
    qtArgv.push_back(nullptr);
    Application app(qtArgc, qtArgv.data());
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    installFontSubstitutes();
    setUpDialogWindows();
    // The user's language, where Quillet has a translation for it.
    const QString language = installTranslations();

    std::string problem;
    if (programDir.empty())
        problem = userMessage(QCoreApplication::translate(
            "main", "Quillet cannot find the folder it was started from, where its notes are kept."));
    else if (notebookDir.empty())
        problem = userMessage(QCoreApplication::translate("main", "Quillet cannot find the folder for its notes: "
                                                                  "neither the home folder nor the current folder is known."));
    else if (notebookDir != programDir)
        if (const int error = makeFolders(notebookDir))
            problem = userMessage(QCoreApplication::translate("main", "Quillet cannot create the folder %1 for its notes: %2."),
                                  {notebookDir, std::strerror(error)});

    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::fflush(stderr);
        QApplication::setApplicationName(QString::fromLatin1(appTitle));
        // A logout does not wait for the box.
        watchTerminationSignals([] { closeModalWindows(); });
        showErrorBox(nullptr, bytesToScreen(problem));
        return 1;
    }
    DataLocations locations = locationsFor(programDir, notebookDir);
    locations.helpPath = helpFileFor(locations.helpPath, language);

    // A second start on a notebook that is already open brings the running
    // window to the front and ends without writing anything; where it cannot
    // (another user's Quillet, no channel), it is refused.
    InstanceGuard guard(locations.notebookDir);
    InstanceGuard::Result owned = guard.acquire();
    if (owned == InstanceGuard::Result::Taken) {
        if (guard.notifyRunning())
            return 0;
        // The owner may have been ending just now.
        QThread::msleep(500);
        owned = guard.acquire();
        if (owned == InstanceGuard::Result::Taken && guard.notifyRunning())
            return 0;
    }
    if (owned != InstanceGuard::Result::Owner) {
        const QString folder = bytesToScreen(locations.notebookDir);
        const QString why
            = owned == InstanceGuard::Result::Taken
                  ? QCoreApplication::translate("main", "The notebook in %1 is open in another Quillet, whose window "
                                                        "could not be brought to the front.")
                        .arg(folder)
                  : QCoreApplication::translate("main", "Quillet cannot lock the notebook in %1 (%2), so it cannot "
                                                        "make sure that no other Quillet changes it at the same time.")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(guard.error())));
        std::fprintf(stderr, "Quillet: %s\n", why.toLocal8Bit().constData());
        std::fflush(stderr);
        QApplication::setApplicationName(QString::fromLatin1(appTitle));
        // A logout does not wait for the box.
        watchTerminationSignals([] { closeModalWindows(); });
        showErrorBox(nullptr, why);
        return exitNotRaised;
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
        // Text and trees kept at an earlier forced end: the trees are merged
        // in, and the user is told where everything was kept.
        const std::vector<std::string> rescued = takeRescueNotices(locations.notebookDir);
        std::vector<std::string> trees;
        std::copy_if(rescued.begin(), rescued.end(), std::back_inserter(trees), isRescuedTree);
        window->notebookSync()->mergeRescuedTrees(trees);
        tellRescuedText(window.get(), rescued);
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
            QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("main", "Quillet - Problem"), bytesToScreen(*problem),
                            QMessageBox::Ok);
            // No window is left to own it; like every dialog it offers only
            // closing (setUpDialogWindows).
            box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                               | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
            box.exec();
        }
    }
    return keptInPlace ? 0 : exitNotSaved;
}
