// The About box: its layout, its keys, the link starting the desktop's opener
// (and keeping it for later clicks), and its opening from the main window.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/about/AboutTexts.h"
#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/main/MainWindow.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QColor navy(0, 0, 128), teal(0, 128, 128);

class About : public ::testing::Test {
protected:
    QWidget owner;
    AboutBox dlg{&owner, "file:///home/u/Quillet/"};

    // Runs the box modally; Act runs once it is up. A box left open ends with -1.
    int exec(const std::function<void()>& act)
    {
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
            act();
            QApplication::processEvents();
            if (dlg.isVisible())
                dlg.done(-1);
        });
        return dlg.exec();
    }
};

TEST_F(About, LayoutAsDrawn)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Quillet"));
    EXPECT_EQ(dlg.size(), QSize(388, 129));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "fixed dialog border";
    EXPECT_FALSE(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dlg.font().pixelSize(), 11);
    EXPECT_EQ(dlg.parentWidget(), &owner);

    const struct {
        QLabel* label;
        QRect bounds;
        QString text;
        const char* family;
        int pixelSize;
        bool bold, italic, underline;
        QColor colour;
        bool centred;
    } labels[] = {
        {dlg.m_freewareLabel, {6, 40, 150, 20}, "freeware", "MS Sans Serif", 16, true, false, false, navy, true},
        {dlg.m_versionLabel, {6, 59, 150, 16}, "version 2.0", "MS Sans Serif", 13, false, false, false, navy, true},
        {dlg.m_noticeLabel, {6, 77, 150, 17}, aboutNotice, "MS Sans Serif", 5, false, false, false, navy, true},
        {dlg.m_publisherLine1, {187, 11, 182, 37}, publisherLine1, "Courier New", 32, false, true, false, teal, false},
        {dlg.m_publisherLine2, {195, 42, 182, 39}, publisherLine2, "Courier New", 32, false, true, false, teal, false},
        {dlg.m_link, {169, 76, 213, 18}, "file:///home/u/Quillet/", "MS Sans Serif", 11, false, false, true, teal, true},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.label->objectName().toStdString());
        EXPECT_EQ(l.label->geometry(), l.bounds);
        EXPECT_EQ(l.label->text(), l.text);
        EXPECT_EQ(l.label->font().family(), QString::fromLatin1(l.family));
        EXPECT_EQ(l.label->font().pixelSize(), l.pixelSize);
        EXPECT_EQ(l.label->font().bold(), l.bold);
        EXPECT_EQ(l.label->font().italic(), l.italic);
        EXPECT_EQ(l.label->font().underline(), l.underline);
        EXPECT_EQ(l.label->palette().color(QPalette::WindowText), l.colour);
        EXPECT_EQ(bool(l.label->alignment() & Qt::AlignHCenter), l.centred);
    }

    // The name is sized to its text.
    EXPECT_EQ(dlg.m_productName->pos(), QPoint(54, 12));
    EXPECT_EQ(dlg.m_productName->text(), QStringLiteral("Quillet"));
    EXPECT_EQ(dlg.m_productName->font().pixelSize(), 24);
    EXPECT_TRUE(dlg.m_productName->font().bold());
    EXPECT_EQ(dlg.m_productName->palette().color(QPalette::WindowText), navy);
    EXPECT_GE(dlg.m_productName->width(), QFontMetrics(dlg.m_productName->font()).horizontalAdvance(QStringLiteral("Quillet")));
    EXPECT_LT(dlg.m_productName->width(), 388 - 54);

    EXPECT_EQ(dlg.m_topBevel->geometry(), QRect(4, 5, 156, 91));
    EXPECT_EQ(dlg.m_bottomBevel->geometry(), QRect(166, 5, 219, 91));
    EXPECT_EQ(dlg.m_topBevel->frameShape(), QFrame::Box);
    EXPECT_EQ(dlg.m_topBevel->frameShadow(), QFrame::Sunken);

    EXPECT_EQ(dlg.m_icon->geometry(), QRect(16, 11, 32, 32));
    EXPECT_EQ(dlg.m_icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(QStringLiteral(":/icons/quillet32.xpm")).convertToFormat(QImage::Format_ARGB32));

    EXPECT_EQ(dlg.m_link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(dlg.m_link->toolTip(), QString::fromLatin1(homePageHint));

    EXPECT_EQ(dlg.m_okButton->geometry(), QRect(310, 101, 75, 25));
    EXPECT_EQ(dlg.m_okButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dlg.m_okButton->isDefaultButton());
    EXPECT_FALSE(dlg.m_okButton->isCancelButton());
    EXPECT_EQ(dlg.m_okButton->modalResult(), 1);
    for (QWidget* w : dlg.findChildren<QWidget*>())
        if (w != dlg.m_okButton) {
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString() << " must not take the focus";
        }
}

TEST_F(About, EveryLineShowsOnScreenEvenTheTinyNotice)
{
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = dlg.palette().color(QPalette::Window).rgb();
    for (QLabel* l : {dlg.m_productName, dlg.m_freewareLabel, dlg.m_versionLabel, dlg.m_noticeLabel, dlg.m_publisherLine1, dlg.m_publisherLine2, dlg.m_link}) {
        SCOPED_TRACE(l->objectName().toStdString());
        int ink = 0;
        const QRect r = l->geometry() & dlg.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += shot.pixel(x, y) != face;
        EXPECT_GT(ink, 5);
    }
}

TEST_F(About, EnterClosesWithOkAndEscDoesNothing)
{
    QWidget* firstFocus = nullptr;
    EXPECT_EQ(exec([&] {
                  firstFocus = QApplication::focusWidget();
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
              }),
              1);
    EXPECT_EQ(firstFocus, dlg.m_okButton);

    bool openAfterEsc = false;
    EXPECT_EQ(exec([&] {
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                  QTest::keyClick(&dlg, Qt::Key_Escape);
                  QApplication::processEvents();
                  openAfterEsc = dlg.isVisible();
              }),
              -1);
    EXPECT_TRUE(openAfterEsc);

    EXPECT_EQ(exec([this] { QTest::mouseClick(dlg.m_okButton, Qt::LeftButton); }), 1);
    EXPECT_EQ(exec([this] { dlg.close(); }), 0) << "the close box closes it too";
}

// PATH set for one test and put back afterwards.
class PathGuard {
public:
    explicit PathGuard(const std::string& path) : m_old(qgetenv("PATH")) { set(path); }
    ~PathGuard() { qputenv("PATH", m_old); }
    void set(const std::string& path) { qputenv("PATH", QByteArray::fromStdString(path)); }

private:
    QByteArray m_old;
};

// The box's navy and teal where they read on its face; a dark colour scheme
// gives its own text and link colours instead, and every line stays readable.
TEST(AboutColours, TheBoxsOwnInALightSchemeTheSchemesInADarkOne)
{
    QPalette dark;
    for (const QPalette::ColorRole face : {QPalette::Window, QPalette::Button, QPalette::Base})
        dark.setColor(face, QColor(0x35, 0x35, 0x35));
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    QPalette light = QApplication::palette();
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::Button, QColor(0xd4, 0xd0, 0xc8)); // the classic face, where teal just reads
    const QPalette before = QApplication::palette();
    const struct {
        const char* name;
        QPalette palette;
        QColor lines, link; // of the name and version, of the publisher and the link
    } schemes[] = {
        {"light", light, navy, teal},
        {"dark", dark, QColor(0xf0, 0xf0, 0xf0), QColor(0x2a, 0x82, 0xda)},
    };
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        QApplication::setPalette(scheme.palette);
        QWidget owner;
        AboutBox box(&owner, "file:///home/u/Quillet/");
        for (QLabel* l : {box.m_productName, box.m_freewareLabel, box.m_versionLabel, box.m_noticeLabel})
            EXPECT_EQ(l->palette().color(QPalette::WindowText), scheme.lines) << l->objectName().toStdString();
        for (QLabel* l : {box.m_publisherLine1, box.m_publisherLine2, box.m_link})
            EXPECT_EQ(l->palette().color(QPalette::WindowText), scheme.link) << l->objectName().toStdString();
    }
    QApplication::setPalette(before);
}

TEST(AboutLink, StartsTheOpenerOnceWithTheAddressAndKeepsItForTheRun)
{
    // A stand-in for the desktop's opener: it notes its own path and its
    // arguments, using nothing but shell builtins, so it runs without PATH.
    TempDir bin, empty, log;
    const std::string opener = bin.file("xdg-open");
    bin.write("xdg-open", "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$0\" \"$#\" \"$*\" >> '" + log.file("calls") + "'\n");
    QFile(QString::fromStdString(opener)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A deep folder with a blank: the caption is shortened to fit, the
    // opener still gets the whole address as one argument.
    const std::string address
        = homePageAddress("/home/someone/Documents/Notebooks and diaries/Quillet for the household/");
    QWidget owner;
    AboutBox dlg(&owner, address);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_NE(dlg.m_link->text(), QString::fromStdString(address));
    EXPECT_TRUE(dlg.m_link->text().contains(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(dlg.m_link->font()).horizontalAdvance(dlg.m_link->text()), dlg.m_link->width());

    const std::string oneCall = opener + "|1|" + address + "\n";
    PathGuard path(empty.path() + ":" + bin.path());
    QTest::mouseClick(dlg.m_link, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.exists("calls"); }, 5000));
    QTest::qWait(300); // time for a second start, if there wrongly were one
    EXPECT_EQ(log.read("calls"), oneCall);

    // With the opener gone from PATH, only the path found at the first click
    // can start it again.
    path.set(empty.path());
    QTest::mouseClick(dlg.m_link, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.read("calls").size() > oneCall.size(); }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(log.read("calls"), oneCall + oneCall);

    // A press that ends off the link is no click; nor are the other labels.
    QTest::mousePress(dlg.m_link, Qt::LeftButton);
    QTest::mouseRelease(dlg.m_link, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(dlg.m_publisherLine1, Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_EQ(log.read("calls"), oneCall + oneCall);
}

// Notes where a window stands the moment its showing is done. The offscreen
// platform later moves a window by its frame when it first processes the
// showing, which a real window system does not.
class ShownAt : public QObject {
public:
    QRect frame;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ShowToParent && qobject_cast<AboutBox*>(watched))
            frame = static_cast<QWidget*>(watched)->frameGeometry();
        return false;
    }
};

TEST(AboutFromMainWindow, CentredOverTheMainWindowEvenOffTheDesktopAndReleased)
{
    TempDir dir;
    const DataLocations l = locationsFor(dir.path());
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    MainWindow w(l, options, {});
    w.show();
    QCoreApplication::processEvents();
    const DesktopRect d = virtualDesktop();
    // Hanging off the left and top edges, so a box kept on the desktop would show.
    w.move(d.left - 400, d.top - 200);
    const QRect main = w.frameGeometry();
    ASSERT_LT(main.left(), d.left);

    ShownAt shown;
    qApp->installEventFilter(&shown);
    QWidget* parent = nullptr;
    std::string address;
    QPointer<AboutBox> seen;
    onNextModal([&](QWidget* m) {
        if (auto* a = qobject_cast<AboutBox*>(m)) {
            seen = a;
            parent = a->parentWidget();
            address = a->address();
            QTest::keyClick(a->m_okButton, Qt::Key_Return);
        }
    });
    w.showAbout();
    qApp->removeEventFilter(&shown);

    const QRect box = shown.frame;
    ASSERT_FALSE(box.isNull()) << "no About box came up";
    EXPECT_EQ(parent, &w);
    EXPECT_EQ(address, homePageAddress(l.notebookDir));
    EXPECT_EQ(box.left(), main.left() + (main.width() - box.width()) / 2);
    EXPECT_EQ(box.top(), main.top() + (main.height() - box.height()) / 2);
    EXPECT_LT(box.left(), d.left) << "the box must not be pulled onto the desktop";
    EXPECT_TRUE(seen.isNull()) << "the box is released once it closes";
    w.close();
}

} // namespace
