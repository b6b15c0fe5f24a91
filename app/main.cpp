// Start-up and shut-down order: the data locations, the options before any
// window, the main window (which loads the tree), the find dialog; at the end
// the options are written only after every window is gone.
#include "app/InstanceGuard.h"
#include "core/datetime/DateStamp.h"
#include "core/datetime/LocalePatterns.h"
#include "core/platform/Encoding.h"
#include "core/platform/TerminationSignals.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/main/MainWindow.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <clocale>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    catchTerminationSignals();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    installFontSubstitutes();

    const DataLocations locations = locationsFor(QCoreApplication::applicationDirPath().toStdString() + "/");

    // A second start on a notebook that is already open brings the running
    // window to the front and ends without writing anything.
    InstanceGuard guard(QString::fromStdString(locations.programDir));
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
    }

    if (const auto problem = saveOptions(locations.optionsPath, options)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillet - Problem"), bytesToScreen(*problem),
                        QMessageBox::Ok);
        box.exec();
    }
    return 0;
}
