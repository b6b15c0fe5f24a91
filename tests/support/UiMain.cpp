#include <QApplication>
#include <gtest/gtest.h>

#include "ui/WindowHelpers.h"

int main(int argc, char** argv)
{
    // Widget tests always run headless, also when started by hand from a desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
