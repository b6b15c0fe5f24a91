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
#include "ui/dialogs/FindDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <clocale>
#include <cstdio>

#include <fcntl.h>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    catchTerminationSignals();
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
    // The guard names its folder as text: a folder whose bytes do not survive
    // that is named by a descriptor held open for the whole run, whose /proc
    // name leads to the same folder.
    QString guardFolder = QFile::decodeName(QByteArray::fromStdString(locations.programDir));
    if (QFile::encodeName(guardFolder).toStdString() != locations.programDir) {
        if (const int fd = ::open(locations.programDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); fd != -1)
            guardFolder = QStringLiteral("/proc/self/fd/%1").arg(fd);
    }
    InstanceGuard guard(guardFolder);
    if (!guard.acquire()) {
        guard.notifyRunning();
        return 0;
    }

    // Termination signals are caught from here on, so one that comes while the
    // window is being built is handled once the event loop runs: the window
    // then closes the ordinary way and the note, the tree and the options are saved.
    MainWindow* running = nullptr;
    watchTerminationSignals([&running] {
        if (running)
            running->forceClose();
    });

    const FormatSettings formats = systemFormatSettings();
    Options options;
    loadOptions(locations.optionsPath, options,
                {virtualDesktop(), formats.shortDatePattern, formats.longTimePattern});

    QApplication::setApplicationName(QString::fromLatin1(appTitle));
    QApplication::setApplicationDisplayName(QString::fromLatin1(appTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(programIcon());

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
        QApplication::exec();
        running = nullptr;
        notebookReadOnly = window->notebookReadOnly();
    }

    // A notebook opened read-only is left as it was, its options too.
    if (notebookReadOnly)
        return 0;
    if (const auto problem = saveOptions(locations.optionsPath, options)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillet - Problem"), bytesToScreen(*problem),
                        QMessageBox::Ok);
        box.exec();
    }
    return 0;
}
