// The About box: its layout, its keys, the link starting the desktop's opener
// (and keeping it for later clicks), and its opening from the main window.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "app/NPaths.h"
#include "controls/NBtn.h"
#include "storage/NOptions.h"
#include "ui/WCommon.h"
#include "ui/dialogs/NAboutTexts.h"
#include "ui/dialogs/WAbout.h"
#include "ui/main/WMain.h"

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

const QColor Navy(0, 0, 128), Teal(0, 128, 128);

class About : public ::testing::Test {
protected:
    QWidget Owner;
    TFAbout Dlg{&Owner, "file:///home/u/Quillet/"};

    // Runs the box modally; Act runs once it is up. A box left open ends with -1.
    int Exec(const std::function<void()>& Act)
    {
        QTimer::singleShot(0, &Dlg, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&Dlg));
            Act();
            QApplication::processEvents();
            if (Dlg.isVisible())
                Dlg.done(-1);
        });
        return Dlg.exec();
    }
};

TEST_F(About, LayoutAsDrawn)
{
    EXPECT_EQ(Dlg.windowTitle(), QStringLiteral("About Quillet"));
    EXPECT_EQ(Dlg.size(), QSize(388, 129));
    EXPECT_EQ(Dlg.minimumSize(), Dlg.maximumSize()) << "fixed dialog border";
    EXPECT_FALSE(Dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(Dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Dlg.font().pixelSize(), 11);
    EXPECT_EQ(Dlg.parentWidget(), &Owner);

    const struct {
        QLabel* Label;
        QRect Bounds;
        QString Text;
        const char* Family;
        int PixelSize;
        bool Bold, Italic, Underline;
        QColor Colour;
        bool Centred;
    } Labels[] = {
        {Dlg.Label3, {6, 40, 150, 20}, "freeware", "MS Sans Serif", 16, true, false, false, Navy, true},
        {Dlg.Label4, {6, 59, 150, 16}, "version 2.0", "MS Sans Serif", 13, false, false, false, Navy, true},
        {Dlg.Label6, {6, 77, 150, 17}, AboutNotice, "MS Sans Serif", 5, false, false, false, Navy, true},
        {Dlg.Label1, {187, 11, 182, 37}, PublisherLine1, "Courier New", 32, false, true, false, Teal, false},
        {Dlg.Label5, {195, 42, 182, 39}, PublisherLine2, "Courier New", 32, false, true, false, Teal, false},
        {Dlg.Label7, {169, 76, 213, 18}, "file:///home/u/Quillet/", "MS Sans Serif", 11, false, false, true, Teal, true},
    };
    for (const auto& L : Labels) {
        SCOPED_TRACE(L.Label->objectName().toStdString());
        EXPECT_EQ(L.Label->geometry(), L.Bounds);
        EXPECT_EQ(L.Label->text(), L.Text);
        EXPECT_EQ(L.Label->font().family(), QString::fromLatin1(L.Family));
        EXPECT_EQ(L.Label->font().pixelSize(), L.PixelSize);
        EXPECT_EQ(L.Label->font().bold(), L.Bold);
        EXPECT_EQ(L.Label->font().italic(), L.Italic);
        EXPECT_EQ(L.Label->font().underline(), L.Underline);
        EXPECT_EQ(L.Label->palette().color(QPalette::WindowText), L.Colour);
        EXPECT_EQ(bool(L.Label->alignment() & Qt::AlignHCenter), L.Centred);
    }

    // The name is sized to its text.
    EXPECT_EQ(Dlg.Label2->pos(), QPoint(54, 12));
    EXPECT_EQ(Dlg.Label2->text(), QStringLiteral("Quillet"));
    EXPECT_EQ(Dlg.Label2->font().pixelSize(), 24);
    EXPECT_TRUE(Dlg.Label2->font().bold());
    EXPECT_EQ(Dlg.Label2->palette().color(QPalette::WindowText), Navy);
    EXPECT_GE(Dlg.Label2->width(), QFontMetrics(Dlg.Label2->font()).horizontalAdvance(QStringLiteral("Quillet")));
    EXPECT_LT(Dlg.Label2->width(), 388 - 54);

    EXPECT_EQ(Dlg.Bevel1->geometry(), QRect(4, 5, 156, 91));
    EXPECT_EQ(Dlg.Bevel2->geometry(), QRect(166, 5, 219, 91));
    EXPECT_EQ(Dlg.Bevel1->frameShape(), QFrame::Box);
    EXPECT_EQ(Dlg.Bevel1->frameShadow(), QFrame::Sunken);

    EXPECT_EQ(Dlg.Image1->geometry(), QRect(16, 11, 32, 32));
    EXPECT_EQ(Dlg.Image1->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(QStringLiteral(":/icons/quillet32.xpm")).convertToFormat(QImage::Format_ARGB32));

    EXPECT_EQ(Dlg.Label7->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Dlg.Label7->toolTip(), QString::fromLatin1(HomePageHint));

    EXPECT_EQ(Dlg.Btn1->geometry(), QRect(310, 101, 75, 25));
    EXPECT_EQ(Dlg.Btn1->text(), QStringLiteral("OK"));
    EXPECT_TRUE(Dlg.Btn1->Default());
    EXPECT_FALSE(Dlg.Btn1->Cancel());
    EXPECT_EQ(Dlg.Btn1->ModalResult(), 1);
    for (QWidget* W : Dlg.findChildren<QWidget*>())
        if (W != Dlg.Btn1) {
            EXPECT_EQ(W->focusPolicy(), Qt::NoFocus) << W->objectName().toStdString() << " must not take the focus";
        }
}

TEST_F(About, EveryLineShowsOnScreenEvenTheTinyNotice)
{
    Dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    const QImage Shot = Dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb Face = Dlg.palette().color(QPalette::Window).rgb();
    for (QLabel* L : {Dlg.Label2, Dlg.Label3, Dlg.Label4, Dlg.Label6, Dlg.Label1, Dlg.Label5, Dlg.Label7}) {
        SCOPED_TRACE(L->objectName().toStdString());
        int Ink = 0;
        const QRect R = L->geometry() & Dlg.rect();
        for (int Y = R.top(); Y <= R.bottom(); ++Y)
            for (int X = R.left(); X <= R.right(); ++X)
                Ink += Shot.pixel(X, Y) != Face;
        EXPECT_GT(Ink, 5);
    }
}

TEST_F(About, EnterClosesWithOkAndEscDoesNothing)
{
    QWidget* FirstFocus = nullptr;
    EXPECT_EQ(Exec([&] {
                  FirstFocus = QApplication::focusWidget();
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
              }),
              1);
    EXPECT_EQ(FirstFocus, Dlg.Btn1);

    bool OpenAfterEsc = false;
    EXPECT_EQ(Exec([&] {
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                  QTest::keyClick(&Dlg, Qt::Key_Escape);
                  QApplication::processEvents();
                  OpenAfterEsc = Dlg.isVisible();
              }),
              -1);
    EXPECT_TRUE(OpenAfterEsc);

    EXPECT_EQ(Exec([this] { QTest::mouseClick(Dlg.Btn1, Qt::LeftButton); }), 1);
    EXPECT_EQ(Exec([this] { Dlg.close(); }), 0) << "the close box closes it too";
}

// PATH set for one test and put back afterwards.
class TPathGuard {
public:
    explicit TPathGuard(const std::string& Path) : FOld(qgetenv("PATH")) { Set(Path); }
    ~TPathGuard() { qputenv("PATH", FOld); }
    void Set(const std::string& Path) { qputenv("PATH", QByteArray::fromStdString(Path)); }

private:
    QByteArray FOld;
};

TEST(AboutLink, StartsTheOpenerOnceWithTheAddressAndKeepsItForTheRun)
{
    // A stand-in for the desktop's opener: it notes its own path and its
    // arguments, using nothing but shell builtins, so it runs without PATH.
    TTempDir Bin, Empty, Log;
    const std::string Opener = Bin.File("xdg-open");
    Bin.Write("xdg-open", "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$0\" \"$#\" \"$*\" >> '" + Log.File("calls") + "'\n");
    QFile(QString::fromStdString(Opener)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A deep folder with a blank: the caption is shortened to fit, the
    // opener still gets the whole address as one argument.
    const std::string Address
        = HomePageAddress("/home/someone/Documents/Notebooks and diaries/Quillet for the household/");
    QWidget Owner;
    TFAbout Dlg(&Owner, Address);
    Dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    EXPECT_NE(Dlg.Label7->text(), QString::fromStdString(Address));
    EXPECT_TRUE(Dlg.Label7->text().contains(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(Dlg.Label7->font()).horizontalAdvance(Dlg.Label7->text()), Dlg.Label7->width());

    const std::string OneCall = Opener + "|1|" + Address + "\n";
    TPathGuard Path(Empty.Path() + ":" + Bin.Path());
    QTest::mouseClick(Dlg.Label7, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Log.Exists("calls"); }, 5000));
    QTest::qWait(300); // time for a second start, if there wrongly were one
    EXPECT_EQ(Log.Read("calls"), OneCall);

    // With the opener gone from PATH, only the path found at the first click
    // can start it again.
    Path.Set(Empty.Path());
    QTest::mouseClick(Dlg.Label7, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Log.Read("calls").size() > OneCall.size(); }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(Log.Read("calls"), OneCall + OneCall);

    // A press that ends off the link is no click; nor are the other labels.
    QTest::mousePress(Dlg.Label7, Qt::LeftButton);
    QTest::mouseRelease(Dlg.Label7, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(Dlg.Label1, Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_EQ(Log.Read("calls"), OneCall + OneCall);
}

// Notes where a window stands the moment its showing is done. The offscreen
// platform later moves a window by its frame when it first processes the
// showing, which a real window system does not.
class TShownAt : public QObject {
public:
    QRect Frame;
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        if (E->type() == QEvent::ShowToParent && qobject_cast<TFAbout*>(Watched))
            Frame = static_cast<QWidget*>(Watched)->frameGeometry();
        return false;
    }
};

TEST(AboutFromMainWindow, CentredOverTheMainWindowEvenOffTheDesktopAndReleased)
{
    TTempDir Dir;
    const TDataLocations L = LocationsFor(Dir.Path());
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    TFMain W(L, Options, {});
    W.show();
    QCoreApplication::processEvents();
    const TDesktopRect D = VirtualDesktop();
    // Hanging off the left and top edges, so a box kept on the desktop would show.
    W.move(D.Left - 400, D.Top - 200);
    const QRect Main = W.frameGeometry();
    ASSERT_LT(Main.left(), D.Left);

    TShownAt Shown;
    qApp->installEventFilter(&Shown);
    QWidget* Parent = nullptr;
    std::string Address;
    QPointer<TFAbout> Seen;
    OnNextModal([&](QWidget* M) {
        if (auto* A = qobject_cast<TFAbout*>(M)) {
            Seen = A;
            Parent = A->parentWidget();
            Address = A->Address();
            QTest::keyClick(A->Btn1, Qt::Key_Return);
        }
    });
    W.About1Click();
    qApp->removeEventFilter(&Shown);

    const QRect Box = Shown.Frame;
    ASSERT_FALSE(Box.isNull()) << "no About box came up";
    EXPECT_EQ(Parent, &W);
    EXPECT_EQ(Address, HomePageAddress(L.ProgramDir));
    EXPECT_EQ(Box.left(), Main.left() + (Main.width() - Box.width()) / 2);
    EXPECT_EQ(Box.top(), Main.top() + (Main.height() - Box.height()) / 2);
    EXPECT_LT(Box.left(), D.Left) << "the box must not be pulled onto the desktop";
    EXPECT_TRUE(Seen.isNull()) << "the box is released once it closes";
    W.close();
}

} // namespace
