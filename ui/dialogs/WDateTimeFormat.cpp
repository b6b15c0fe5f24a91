#include "ui/dialogs/WDateTimeFormat.h"

#include "controls/NBtn.h"
#include "platform/NEncoding.h"
#include "ui/WCommon.h"
#include "ui/dialogs/WHelp.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int HelpTopic = 101;

} // namespace

TFDateTimeFormat::TFDateTimeFormat(QWidget* Owner, const TFormatSettings& Formats, std::function<TMoment()> Clock,
                                   std::string HelpPath)
    : QDialog(Owner), FFormats(Formats), FClock(std::move(Clock)), FHelpPath(std::move(HelpPath))
{
    setObjectName(QStringLiteral("FDateTimeFormat"));
    setWindowTitle(QStringLiteral("Quillet - Format Date/Time"));
    SetFixedDialog(this, 264, 166);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::Button));
    setPalette(Pal);
    // Blocks the main window and every window it owns, but not the help
    // window Btn3 opens without an owner, which stays usable meanwhile.
    setWindowModality(Qt::WindowModal);

    auto MakeButton = [this](const char* Name, const char* Caption, int Left, int Result) {
        auto* B = new TBtn(this);
        B->setObjectName(QString::fromLatin1(Name));
        B->setText(QString::fromLatin1(Caption));
        B->SetModalResult(Result);
        B->setGeometry(Left, 137, 75, 25);
        return B;
    };
    auto MakeEdit = [this](const char* Name, const QRect& Bounds) {
        auto* E = new QLineEdit(this);
        E->setObjectName(QString::fromLatin1(Name));
        E->setGeometry(Bounds);
        return E;
    };
    auto MakeRadio = [this](const char* Name, const char* Caption, int Top) {
        auto* R = new QRadioButton(QString::fromLatin1(Caption), this);
        R->setObjectName(QString::fromLatin1(Name));
        R->setGeometry(177, Top, 84, 17);
        connect(R, &QRadioButton::clicked, this, &TFDateTimeFormat::EditChange);
        return R;
    };
    auto MakeLabel = [this](const char* Name, const char* Caption, int Top) {
        auto* L = new QLabel(QString::fromLatin1(Caption), this);
        L->setObjectName(QString::fromLatin1(Name));
        L->move(4, Top);
        L->adjustSize();
        return L;
    };

    // Made in tab order: no button is the default, so the focus starts on
    // "Cancel" and a hasty Enter changes nothing.
    Btn2 = MakeButton("Btn2", "Cancel", 105, 2);
    Btn3 = MakeButton("Btn3", "Help", 185, 0);
    Edit1 = MakeEdit("Edit1", {4, 21, 157, 21});
    Edit2 = MakeEdit("Edit2", {4, 64, 156, 21});
    Edit3 = MakeEdit("Edit3", {4, 108, 256, 21});
    Edit3->setReadOnly(true);
    Edit3->setFocusPolicy(Qt::ClickFocus);
    // The three share this parent, which makes them one exclusive group.
    RadioButton1 = MakeRadio("RadioButton1", "Insert date.", 26);
    RadioButton2 = MakeRadio("RadioButton2", "Insert time.", 50);
    RadioButton3 = MakeRadio("RadioButton3", "Insert both.", 74);
    Btn1 = MakeButton("Btn1", "OK", 25, 1);
    Label1 = MakeLabel("Label1", "Date Format (d/m/y):", 5);
    Label2 = MakeLabel("Label2", "Time Format (h:n:s):", 48);
    Label3 = MakeLabel("Label3", "Output:", 92);

    QWidget* const Order[] = {Btn2, Btn3, Edit1, Edit2, Edit3, RadioButton1, RadioButton2, RadioButton3, Btn1};
    for (std::size_t K = 1; K < std::size(Order); ++K)
        setTabOrder(Order[K - 1], Order[K]);

    connect(Edit1, &QLineEdit::textChanged, this, &TFDateTimeFormat::EditChange);
    connect(Edit2, &QLineEdit::textChanged, this, &TFDateTimeFormat::EditChange);
    connect(Btn3, &QPushButton::clicked, this, &TFDateTimeFormat::Btn3Click);
}

void TFDateTimeFormat::EditChange()
{
    const TMoment Now = FClock();
    std::string Sample;
    if (RadioButton1->isChecked() || RadioButton3->isChecked())
        Sample = FormatStamp(ScreenToBytes(Edit1->text()), Now, FFormats) + " ";
    if (RadioButton2->isChecked() || RadioButton3->isChecked())
        Sample += FormatStamp(ScreenToBytes(Edit2->text()), Now, FFormats) + " ";
    Edit3->setText(BytesToScreen(Sample));
}

void TFDateTimeFormat::Btn3Click()
{
    // A help window with no owner is the one window this dialog does not
    // block, and it stays open after the dialog, as a help viewer should.
    ShowHelp(nullptr, FHelpPath, HelpTopic);
}

void TFDateTimeFormat::reject()
{
    done(2);
}

void TFDateTimeFormat::showEvent(QShowEvent* E)
{
    QDialog::showEvent(E);
    if (E->spontaneous())
        return;
    // Tab enters the radio group at its checked button (the first while none
    // is checked); the arrow keys move within it. Qt keeps this up afterwards.
    QRadioButton* const Radios[] = {RadioButton1, RadioButton2, RadioButton3};
    const bool AnyChecked = std::any_of(std::begin(Radios), std::end(Radios), [](auto* R) { return R->isChecked(); });
    for (QRadioButton* R : Radios)
        R->setFocusPolicy(R->isChecked() || (!AnyChecked && R == RadioButton1) ? Qt::StrongFocus : Qt::ClickFocus);
    if (HostForm)
        CentreOverOwner(this, HostForm);
    KeepOnDesktop(this);
}

void TFDateTimeFormat::keyPressEvent(QKeyEvent* E)
{
    // There is no cancel button, so Esc does nothing.
    if (E->key() == Qt::Key_Escape) {
        E->accept();
        return;
    }
    QDialog::keyPressEvent(E);
}
