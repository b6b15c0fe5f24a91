#include "ui/dialogs/AboutBox.h"

#include "core/about/AboutTexts.h"
#include "core/about/BrowserLauncher.h"
#include "core/layout/ColourContrast.h"
#include "ui/controls/GlyphButton.h"
#include "ui/Pictures.h"
#include "ui/WindowHelpers.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>

#include <utility>

namespace {

const QColor navy(0x00, 0x00, 0x80);
const QColor teal(0x00, 0x80, 0x80);

// The box's own colour for a text where it reads on the box's face; in a
// colour scheme where it would not (a dark one), the scheme's colour for such
// text: the first of roles that reads there.
QColor readableColour(const QColor& own, const QPalette& pal, std::initializer_list<QPalette::ColorRole> roles)
{
    const auto rgb = [](const QColor& c) { return uint32_t(c.rgb() & 0xFFFFFFu); };
    const QColor face = pal.color(QPalette::Window);
    if (readableOn(rgb(own), rgb(face)))
        return own;
    for (const QPalette::ColorRole role : roles)
        if (readableOn(rgb(pal.color(role)), rgb(face)))
            return pal.color(role);
    return pal.color(QPalette::WindowText);
}

QFont pixelFont(const char* family, int pixelSize, bool bold = false, bool italic = false, bool underline = false)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds, const QFont& font,
                  const QColor& colour, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    // Text hangs from the top of its label, as the layout was drawn.
    l->setAlignment(align | Qt::AlignTop);
    l->setText(text);
    l->setGeometry(bounds);
    return l;
}

QFrame* makeBevel(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* b = new QFrame(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFrameStyle(QFrame::Box | QFrame::Sunken); // a sunken box is drawn etched
    b->setGeometry(bounds);
    return b;
}

} // namespace

AboutBox::AboutBox(QWidget* owner, std::string address) : QDialog(owner), m_address(std::move(address))
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(tr("About Quillet"));
    setFixedDialog(this, 388, 129);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    const QColor navyText = readableColour(navy, pal, {QPalette::WindowText});
    const QColor tealText = readableColour(teal, pal, {QPalette::Link, QPalette::WindowText});

    m_topBevel = makeBevel(this, "topBevel", {4, 5, 156, 91});

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setGeometry(16, 11, 32, 32);
    // The program icon drawn at 64 pixels is the 32-pixel one's 2x form.
    m_icon->setPixmap(loadPixmap(QStringLiteral(":/icons/quillet32.xpm"), m_icon->devicePixelRatioF(), QStringLiteral(":/icons/quillet64.xpm")));

    m_productName = makeLabel(this, "productName", QStringLiteral("Quillet"), {54, 12, 0, 0},
                       pixelFont("MS Sans Serif", 24, true), navyText);
    m_productName->adjustSize(); // sized to its text
    m_freewareLabel = makeLabel(this, "freewareLabel", tr("freeware"), {6, 40, 150, 20},
                       pixelFont("MS Sans Serif", 16, true), navyText, Qt::AlignHCenter);
    m_versionLabel = makeLabel(this, "versionLabel", tr("version 2.0"), {6, 59, 150, 16},
                       pixelFont("MS Sans Serif", 13), navyText, Qt::AlignHCenter);
    m_noticeLabel = makeLabel(this, "noticeLabel", tr(aboutNotice), {6, 77, 150, 17},
                       pixelFont("MS Sans Serif", 5), navyText, Qt::AlignHCenter);

    m_bottomBevel = makeBevel(this, "bottomBevel", {166, 5, 219, 91});
    m_publisherLine1 = makeLabel(this, "publisherLine1", tr(publisherLine1), {187, 11, 182, 37},
                       pixelFont("Courier New", 32, false, true), tealText);
    m_publisherLine2 = makeLabel(this, "publisherLine2", tr(publisherLine2), {195, 42, 182, 39},
                       pixelFont("Courier New", 32, false, true), tealText);

    m_link = makeLabel(this, "link", QString(), {169, 76, 213, 18}, pixelFont("MS Sans Serif", 11, false, false, true),
                       tealText, Qt::AlignHCenter);
    // A long folder path is shortened in the middle for the eye only; the
    // browser always gets the whole address.
    const QString whole = QString::fromStdString(m_address);
    m_link->setText(QFontMetrics(m_link->font()).elidedText(whole, Qt::ElideMiddle, m_link->width()));
    m_link->setToolTip(tr(homePageHint));
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->installEventFilter(this);

    m_okButton = new GlyphButton(this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setText(tr("OK"));
    m_okButton->setDefaultButton(true);
    m_okButton->setModalResult(1);
    m_okButton->setGeometry(310, 101, 75, 25);
    m_okButton->setFocus();
}

void AboutBox::openLink()
{
    openHomePage(m_address);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* e)
{
    // A click is a left press and release both on the link.
    if (watched == m_link) {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            m_linkPressed = true;
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            const bool click = m_linkPressed && m_link->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint());
            m_linkPressed = false;
            if (click)
                openLink();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void AboutBox::keyPressEvent(QKeyEvent* e)
{
    // No Cancel button, so Esc must not close the box as a dialog's Esc would.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void AboutBox::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only once shown does the box know its frame, and so its outer size.
    if (!e->spontaneous() && m_host) {
        centreOverOwner(this, m_host);
        whenFramed(this, [this] { centreOverOwner(this, m_host); });
    }
}
