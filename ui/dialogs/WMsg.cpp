#include "ui/dialogs/WMsg.h"

#include "controls/NBtn.h"
#include "ui/WCommon.h"

#include <QLabel>
#include <QShowEvent>

// Resources compiled into a static library are only linked in when something
// refers to them; this must stand outside any namespace.
static void InitDialogResources()
{
    Q_INIT_RESOURCE(dialogs);
}

namespace {

// The client size the box is laid out for; the buttons keep their distances
// to its right and bottom edges when the box widens.
constexpr int BaseWidth = 290;
constexpr int BaseHeight = 76;
constexpr int YesLeft = 130, NoLeft = 211, ButtonsTop = 47;

// The question mark with its white ground left out, so the dialog's face shows.
QPixmap QuestionPicture()
{
    InitDialogResources();
    QImage Img = QImage(QStringLiteral(":/dialogs/QUESTION.xpm")).convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X)
            if ((Img.pixel(X, Y) & 0xFFFFFFu) == 0xFFFFFFu)
                Img.setPixel(X, Y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(Img);
}

} // namespace

TFMsg::TFMsg(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("FMsg"));
    SetFixedDialog(this, BaseWidth, BaseHeight);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::Button));
    setPalette(Pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(6, 7, 32, 32);
    Image1->setPixmap(QuestionPicture());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(43, 17);
    QFont LabelFont(QStringLiteral("MS Sans Serif"));
    LabelFont.setPixelSize(13);
    Label1->setFont(LabelFont);
    // A note's name is shown as it is, never taken for markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(false);

    Btn1 = new TBtn(this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    Btn1->setText(QStringLiteral("No"));
    Btn1->SetCancel(true);
    Btn1->SetModalResult(2);
    Btn1->setGeometry(NoLeft, ButtonsTop, 75, 25);

    Btn2 = new TBtn(this);
    Btn2->setObjectName(QStringLiteral("Btn2"));
    Btn2->setText(QStringLiteral("Yes"));
    Btn2->SetDefault(true);
    Btn2->SetModalResult(1);
    Btn2->setGeometry(YesLeft, ButtonsTop, 75, 25);

    // The focus starts on "No", so a hasty Enter does not destroy anything.
    setTabOrder(Btn1, Btn2);
}

void TFMsg::reject()
{
    done(2);
}

void TFMsg::showEvent(QShowEvent* E)
{
    QDialog::showEvent(E);
    if (!E->spontaneous())
        FormShow();
}

void TFMsg::resizeEvent(QResizeEvent* E)
{
    QDialog::resizeEvent(E);
    const int Right = width() - BaseWidth, Bottom = height() - BaseHeight;
    Btn1->move(NoLeft + Right, ButtonsTop + Bottom);
    Btn2->move(YesLeft + Right, ButtonsTop + Bottom);
}

void TFMsg::FormShow()
{
    Label1->adjustSize();
    const int Outer = MsgOuterWidth(Label1->x() + Label1->width(), Btn1->width());
    const int Frame = frameGeometry().width() - width();
    setFixedWidth(Outer - Frame);
    if (HostForm)
        CentreOverOwner(this, HostForm);
    KeepOnDesktop(this);
}
