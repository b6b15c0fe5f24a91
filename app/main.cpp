// Start-up and shut-down order: the data locations, the options before any
// window, the main window (which loads the tree), the find dialog; at the end
// the options are written only after every window is gone.
#include "app/Instance.h"
#include "app/NPaths.h"
#include "platform/NEncoding.h"
#include "platform/NSignals.h"
#include "storage/NOptions.h"
#include "ui/WCommon.h"
#include "ui/main/NDateTime.h"
#include "ui/dialogs/WFind.h"
#include "ui/main/WMain.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <clocale>
#include <memory>

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    CatchTerminationSignals();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    InstallFontSubstitutes();

    const TDataLocations Locations = LocationsFor(QCoreApplication::applicationDirPath().toStdString() + "/");

    // A second start on a notebook that is already open brings the running
    // window to the front and ends without writing anything.
    TInstanceGuard Guard(QString::fromStdString(Locations.ProgramDir));
    if (!Guard.Acquire()) {
        Guard.NotifyRunning();
        return 0;
    }

    // Termination signals are caught from here on, so one that comes while the
    // window is being built is handled once the event loop runs: the window
    // then closes the ordinary way and the note, the tree and the options are saved.
    TFMain* Running = nullptr;
    WatchTerminationSignals([&Running] {
        if (Running)
            Running->ForceClose();
    });

    const TFormatSettings Formats = SystemFormatSettings();
    TOptions Options;
    LoadOptions(Locations.OptionsPath, Options,
                {VirtualDesktop(), Formats.ShortDatePattern, Formats.LongTimePattern});

    QApplication::setApplicationName(QString::fromLatin1(AppTitle));
    QApplication::setApplicationDisplayName(QString::fromLatin1(AppTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(ProgramIcon());

    {
        QStringList Args = QCoreApplication::arguments();
        Args.removeFirst();
        auto FMain = std::make_unique<TFMain>(Locations, Options, Args, Formats);
        // Lives until the end, owned by the main window; only hidden and shown.
        FMain->FFind = new TFFind(FMain.get());

        Running = FMain.get();
        // The end of the session closes the window the ordinary way too.
        QObject::connect(&App, &QGuiApplication::commitDataRequest, FMain.get(),
                         [W = FMain.get()](QSessionManager&) { W->ForceClose(); });

        QObject::connect(&Guard, &TInstanceGuard::Activated, FMain.get(), &TFMain::Restore1Click);

        FMain->show();
        QApplication::exec();
        Running = nullptr;
    }

    if (const auto Problem = SaveOptions(Locations.OptionsPath, Options)) {
        QMessageBox Box(QMessageBox::Warning, QStringLiteral("Quillet - Problem"), BytesToScreen(*Problem),
                        QMessageBox::Ok);
        Box.exec();
    }
    return 0;
}
