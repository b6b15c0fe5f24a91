/*
 * Lays out a fixed-size about box from two etched panels, coloured labels and an OK button, and
 * turns one label into a link. The label may show a shortened address, while FAddress keeps the
 * full one for opening. Mouse events on the label reach the dialog through an event filter, where
 * a press sets FLinkPressed and the next release decides whether the link opens. HostForm is read
 * when the box is shown, so it must be set before then for the box to be centred.
 */
#include "ui/dialogs/WAbout.h"

#include "controls/NBtn.h"
#include "ui/WCommon.h"
#include "ui/dialogs/NAbout.h"
#include "ui/dialogs/NAboutTexts.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>

#include <utility>

namespace {

const QColor Navy(0x00, 0x00, 0x80);
const QColor Teal(0x00, 0x80, 0x80);

// Sizes are in pixels rather than points, so the text keeps its proportion to the fixed label
// rectangles whatever the screen's font resolution.
QFont PixelFont(const char* Family, int PixelSize, bool Bold = false, bool Italic = false, bool Underline = false)
{
    QFont F(QString::fromLatin1(Family));
    F.setPixelSize(PixelSize);
    F.setBold(Bold);
    F.setItalic(Italic);
    F.setUnderline(Underline);
    return F;
}

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, const QRect& Bounds, const QFont& Font,
                  const QColor& Colour, Qt::Alignment Align = Qt::AlignLeft)
{
    auto* L = new QLabel(Parent);
    L->setObjectName(QString::fromLatin1(Name));
    L->setTextFormat(Qt::PlainText);
    L->setFont(Font);
    QPalette Pal = L->palette();
    Pal.setColor(QPalette::WindowText, Colour);
    L->setPalette(Pal);
    // Text hangs from the top of its label, as the layout was drawn.
    L->setAlignment(Align | Qt::AlignTop);
    L->setText(Text);
    L->setGeometry(Bounds);
    return L;
}

QFrame* MakeBevel(QWidget* Parent, const char* Name, const QRect& Bounds)
{
    auto* B = new QFrame(Parent);
    B->setObjectName(QString::fromLatin1(Name));
    B->setFrameStyle(QFrame::Box | QFrame::Sunken); // a sunken box is drawn etched
    B->setGeometry(Bounds);
    return B;
}

} // namespace

// Address is empty or unspecified once moved from, so the body reads FAddress instead.
TFAbout::TFAbout(QWidget* Owner, std::string Address) : QDialog(Owner), FAddress(std::move(Address))
{
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("About Quillet"));
    SetFixedDialog(this, 388, 129);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::Button));
    setPalette(Pal);

    // Each bevel is made before the widgets that lie on it, because siblings created later are
    // stacked above earlier ones.
    Bevel1 = MakeBevel(this, "Bevel1", {4, 5, 156, 91});

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 11, 32, 32);
    Image1->setPixmap(QPixmap(QStringLiteral(":/icons/quillet32.xpm")));

    // The zero width and height are filled in by adjustSize below; until then the label has only
    // its position.
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Quillet"), {54, 12, 0, 0},
                       PixelFont("MS Sans Serif", 24, true), Navy);
    Label2->adjustSize(); // sized to its text
    Label3 = MakeLabel(this, "Label3", QStringLiteral("freeware"), {6, 40, 150, 20},
                       PixelFont("MS Sans Serif", 16, true), Navy, Qt::AlignHCenter);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("version 2.0"), {6, 59, 150, 16},
                       PixelFont("MS Sans Serif", 13), Navy, Qt::AlignHCenter);
    Label6 = MakeLabel(this, "Label6", QString::fromLatin1(AboutNotice), {6, 77, 150, 17},
                       PixelFont("MS Sans Serif", 5), Navy, Qt::AlignHCenter);

    Bevel2 = MakeBevel(this, "Bevel2", {166, 5, 219, 91});
    Label1 = MakeLabel(this, "Label1", QString::fromLatin1(PublisherLine1), {187, 11, 182, 37},
                       PixelFont("Courier New", 32, false, true), Teal);
    Label5 = MakeLabel(this, "Label5", QString::fromLatin1(PublisherLine2), {195, 42, 182, 39},
                       PixelFont("Courier New", 32, false, true), Teal);

    // Created without text because the shortening needs the label's own font and width, which
    // exist only afterwards.
    Label7 = MakeLabel(this, "Label7", QString(), {169, 76, 213, 18}, PixelFont("MS Sans Serif", 11, false, false, true),
                       Teal, Qt::AlignHCenter);
    // A long folder path is shortened in the middle for the eye only; the
    // browser always gets the whole address.
    const QString Whole = QString::fromStdString(FAddress);
    // An address that fits the 213 pixels is returned unchanged; a longer one loses its middle, so
    // both its start and its end stay readable.
    Label7->setText(QFontMetrics(Label7->font()).elidedText(Whole, Qt::ElideMiddle, Label7->width()));
    Label7->setToolTip(QString::fromLatin1(HomePageHint));
    Label7->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches the label's events itself.
    Label7->installEventFilter(this);

    Btn1 = new TBtn(this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    Btn1->setText(QStringLiteral("OK"));
    Btn1->SetDefault(true);
    Btn1->SetModalResult(1);
    Btn1->setGeometry(310, 101, 75, 25);
    Btn1->setFocus();
}

void TFAbout::Label7Click()
{
    OpenHomePage(FAddress);
}

// Returning true consumes the left press and release; other events, such as those for painting and
// the tooltip, go on to the label. On a double click, the second press arrives as a different
// event type and does not set FLinkPressed, so the second release opens nothing.
bool TFAbout::eventFilter(QObject* Watched, QEvent* E)
{
    // A click is a left press and release both on the link.
    if (Watched == Label7) {
        if (E->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton) {
            FLinkPressed = true;
            return true;
        }
        if (E->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton) {
            // The label still receives the release when the pointer was dragged off it, so the
            // position is tested too: press inside, release outside, and the link stays closed.
            const bool Click = FLinkPressed && Label7->rect().contains(static_cast<QMouseEvent*>(E)->position().toPoint());
            // Cleared on every left release, inside or not, so that an abandoned press cannot
            // count towards a later click.
            FLinkPressed = false;
            if (Click)
                Label7Click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, E);
}

void TFAbout::keyPressEvent(QKeyEvent* E)
{
    // No Cancel button, so Esc must not close the box as a dialog's Esc would.
    if (E->key() == Qt::Key_Escape) {
        E->accept();
        return;
    }
    // Other keys keep the dialog's usual handling, including Enter for the default button.
    QDialog::keyPressEvent(E);
}

void TFAbout::showEvent(QShowEvent* E)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; skipping them leaves the box where the user moved it.
    QDialog::showEvent(E);
    // Only once shown does the box know its frame, and so its outer size.
    if (!E->spontaneous() && HostForm)
        CentreOverOwner(this, HostForm);
}
