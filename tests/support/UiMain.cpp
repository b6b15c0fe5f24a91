#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/WindowHelpers.h"

int main(int argc, char** argv)
{
    // Widget tests always run headless, also when started by hand from a desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Deleted notes go to the desktop's trash: the tests' own, never the user's.
    // The program started by a test inherits it.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // Text a forced close cannot save goes to rescue files: the tests' own,
    // where they can be read back, never the user's state folder.
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
