#include "ui/dialogs/QuestionBox.h"

#include "ui/controls/GlyphButton.h"
#include "ui/Pictures.h"
#include "ui/WindowHelpers.h"

#include <QLabel>
#include <QShowEvent>

// Resources compiled into a static library are only linked in when something
// refers to them; this must stand outside any namespace.
static void initDialogResources()
{
    Q_INIT_RESOURCE(dialogs);
}

namespace {

// The client size the box is laid out for; the buttons keep their distances
// to its right and bottom edges when the box widens.
constexpr int baseWidth = 290;
constexpr int baseHeight = 76;
constexpr int yesLeft = 130, noLeft = 211, buttonsTop = 47;

// The question mark with its white ground left out, so the dialog's face shows.
QPixmap questionPicture(qreal ratio)
{
    initDialogResources();
    QImage img = loadPicture(QStringLiteral(":/dialogs/QUESTION.xpm"), ratio).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu)
                img.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(img);
}

} // namespace

QuestionBox::QuestionBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("questionBox"));
    setFixedDialog(this, baseWidth, baseHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setGeometry(6, 7, 32, 32);
    m_icon->setPixmap(questionPicture(m_icon->devicePixelRatioF()));

    m_question = new QLabel(this);
    m_question->setObjectName(QStringLiteral("question"));
    m_question->move(43, 17);
    QFont labelFont(QStringLiteral("MS Sans Serif"));
    labelFont.setPixelSize(13);
    m_question->setFont(labelFont);
    // A note's name is shown as it is, never taken for markup.
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(false);

    m_noButton = new GlyphButton(this);
    m_noButton->setObjectName(QStringLiteral("noButton"));
    m_noButton->setText(tr("No"));
    m_noButton->setCancelButton(true);
    m_noButton->setModalResult(2);
    m_noButton->setGeometry(noLeft, buttonsTop, 75, 25);

    m_yesButton = new GlyphButton(this);
    m_yesButton->setObjectName(QStringLiteral("yesButton"));
    m_yesButton->setText(tr("Yes"));
    m_yesButton->setDefaultButton(true);
    m_yesButton->setModalResult(1);
    m_yesButton->setGeometry(yesLeft, buttonsTop, 75, 25);

    // The focus starts on "No", so a hasty Enter does not destroy anything.
    setTabOrder(m_noButton, m_yesButton);
}

void QuestionBox::reject()
{
    done(2);
}

void QuestionBox::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        // Placed with the frame its owner has, and again with its own once known.
        fitAndCentre();
        whenFramed(this, [this] { fitAndCentre(); });
    }
}

void QuestionBox::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const int right = width() - baseWidth, bottom = height() - baseHeight;
    m_noButton->move(noLeft + right, buttonsTop + bottom);
    m_yesButton->move(yesLeft + right, buttonsTop + bottom);
}

void QuestionBox::fitAndCentre()
{
    m_question->adjustSize();
    const int outer = questionBoxOuterWidth(m_question->x() + m_question->width(), m_noButton->width());
    const QMargins frame = frameMargins(this);
    setFixedWidth(outer - frame.left() - frame.right());
    if (m_host)
        centreOverOwner(this, m_host);
    keepOnDesktop(this);
}
