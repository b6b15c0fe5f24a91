// The font dialog of the Tree Font and Text Font commands and of Page Setup:
// its Sample box shows text in the font chosen, with room for a line of it.
// The desktop tests run these again on a real desktop.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "ui/main/FontChooser.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QFontDialog>
#include <QFontMetrics>
#include <QStyle>
#include <QGroupBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FontDialog, TheSampleBoxShowsTextInTheFontOnEveryOpening)
{
    TempDir dir;
    const DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    auto w = std::make_unique<MainWindow>(l, options, QStringList());
    w->show();
    QCoreApplication::processEvents();

    const std::function<void()> openings[] = {
        [&] { w->findChild<QAction*>(QStringLiteral("treeFontAction"))->trigger(); },
        [&] { w->findChild<QAction*>(QStringLiteral("textFontAction"))->trigger(); },
        [&] { w->fontChooser()->pick(QFont(QStringLiteral("Liberation Serif"), 12)); },
        [&] { w->findChild<QAction*>(QStringLiteral("treeFontAction"))->trigger(); },
    };
    for (size_t i = 0; i < std::size(openings); ++i) {
        SCOPED_TRACE(i);
        bool shown = false;
        QString sample, family, current;
        int room = 0, lineHeight = 0;
        onNextModal([&](QWidget* d) {
            auto* f = qobject_cast<QFontDialog*>(d);
            ASSERT_TRUE(f);
            for (QGroupBox* g : f->findChildren<QGroupBox*>()) {
                if (!g->title().contains(QLatin1String("Sample")))
                    continue;
                if (auto* edit = g->findChild<QLineEdit*>()) {
                    shown = g->isVisible() && edit->isVisible();
                    sample = edit->text();
                    family = edit->font().family();
                    // The line edit's height within its frame.
                    room = edit->height() - 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
                    lineHeight = QFontMetrics(edit->font()).height();
                }
            }
            current = f->currentFont().family();
            f->reject();
        });
        openings[i]();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(sample.isEmpty());
        EXPECT_EQ(family.toStdString(), current.toStdString());
        EXPECT_GE(room, lineHeight) << "the sample has no room for its text";
    }
    w->forceClose();
}

} // namespace
