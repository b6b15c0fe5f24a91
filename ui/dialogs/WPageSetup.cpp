/*
 * Lets the user choose the font, margins and unit for printing, carrying them from a TOptPrn into
 * the controls and back. LoadPageSetup has to run before the dialog is used, since it fills the
 * printer metrics and the pixel margins that the later conversions rest on. StorePageSetup reads
 * the controls back and is left for the caller to run. Margins are kept in pixels in the order
 * left, top, right, bottom, while the edits show them as text in the chosen unit. Memo1 is both
 * the font's preview and the place where the picked font waits until it is stored.
 */
#include "ui/dialogs/WPageSetup.h"

#include "controls/NBtn.h"
#include "platform/NEncoding.h"
#include "print/QtPrintDevice.h"
#include "ui/WCommon.h"
#include "ui/dialogs/NPageSetup.h"
#include "ui/main/WMain.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

namespace {

QLabel* MakeLabel(QWidget* Parent, const char* Name, const char* Text, int Left, int Top)
{
    auto* L = new QLabel(QString::fromLatin1(Text), Parent);
    L->setObjectName(QString::fromLatin1(Name));
    L->move(Left, Top);
    L->adjustSize();
    return L;
}

QLineEdit* MakeEdit(QWidget* Parent, const char* Name, int Left, int Top)
{
    // "1.0" stands here just until LoadPageSetup writes the real margins.
    auto* E = new QLineEdit(QStringLiteral("1.0"), Parent);
    E->setObjectName(QString::fromLatin1(Name));
    E->setGeometry(Left, Top, 58, 21);
    return E;
}

TBtn* MakeButton(QWidget* Parent, const char* Name, const char* Text, int Left, int Top, int Width)
{
    auto* B = new TBtn(Parent);
    B->setObjectName(QString::fromLatin1(Name));
    B->setText(QString::fromLatin1(Text));
    B->setGeometry(Left, Top, Width, 25);
    return B;
}

} // namespace

TFPageSetup::TFPageSetup(TFMain* Main) : QDialog(Main), FMain(Main)
{
    setObjectName(QStringLiteral("FPageSetup"));
    setWindowTitle(QStringLiteral("Quillet - Page Setup"));
    SetFixedDialog(this, 388, 194);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::Button));
    setPalette(Pal);

    GroupBox1 = new QGroupBox(QStringLiteral("Font"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(4, 2, 237, 158);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 16, 220, 103);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\n0123456789"));
    Btn1 = MakeButton(GroupBox1, "Btn1", "Pick Font...", 137, 125, 92);

    GroupBox4 = new QGroupBox(QStringLiteral("Margins"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->setGeometry(247, 2, 138, 158);
    Label4 = MakeLabel(GroupBox4, "Label4", "Left:", 8, 18);
    Edit3 = MakeEdit(GroupBox4, "Edit3", 8, 35);
    Label6 = MakeLabel(GroupBox4, "Label6", "Right:", 72, 18);
    Edit5 = MakeEdit(GroupBox4, "Edit5", 72, 35);
    Label5 = MakeLabel(GroupBox4, "Label5", "Top:", 8, 63);
    Edit4 = MakeEdit(GroupBox4, "Edit4", 8, 79);
    Label7 = MakeLabel(GroupBox4, "Label7", "Bottom:", 72, 63);
    Edit6 = MakeEdit(GroupBox4, "Edit6", 72, 79);
    Label3 = MakeLabel(GroupBox4, "Label3", "Unit of measure:", 8, 109);
    ComboBox1 = new QComboBox(GroupBox4);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 125, 123, 21);
    ComboBox1->addItems({QStringLiteral("Inches"), QStringLiteral("Centimeters"), QStringLiteral("Pixels")});

    Btn11 = MakeButton(this, "Btn11", "OK", 148, 166, 75);
    Btn11->SetModalResult(1);
    Btn10 = MakeButton(this, "Btn10", "Cancel", 229, 166, 75);
    Btn10->SetModalResult(2);
    // No help topic is written for this dialog, so the button does nothing.
    Btn9 = MakeButton(this, "Btn9", "Help", 310, 166, 75);

    // The margins are visited as they lie on screen, left, right, top, bottom, which differs from
    // their order in the arrays. The focus starts on "Cancel".
    setTabOrder(Btn10, Btn9);
    setTabOrder(Btn9, Btn1);
    setTabOrder(Btn1, Edit3);
    setTabOrder(Edit3, Edit5);
    setTabOrder(Edit5, Edit4);
    setTabOrder(Edit4, Edit6);
    setTabOrder(Edit6, ComboBox1);
    setTabOrder(ComboBox1, Btn11);
    Btn10->setFocus();

    // Connected after the list is filled: adding the first items selects index 0, which would run
    // ComboBox1Change before LoadPageSetup has supplied metrics and margins.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFPageSetup::ComboBox1Change);
    connect(Btn1, &QPushButton::clicked, this, &TFPageSetup::Btn1Click);
}

// Replaces the memo's first line and leaves its line break alone, so the sample lines below stay
// and a repeated call overwrites the previous description.
void TFPageSetup::ShowFontDescription(const QString& Face, int Size)
{
    QTextCursor C(Memo1->document()->firstBlock());
    C.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    C.insertText(QStringLiteral("%1 - %2 pt.").arg(Face).arg(Size));
}

// The metrics come first because resolving the margins and writing their texts both use them.
// Margins are resolved in the dialog's own copy; Opt is not changed.
void TFPageSetup::LoadPageSetup(const TOptPrn& Opt, std::optional<TPrinterMetrics> Metrics)
{
    if (Metrics) {
        FMetrics = *Metrics;
    } else {
        // Without a printer every metric is 0.
        std::unique_ptr<TPrintDevice> Dev = OpenPrinterContext(true);
        FMetrics = Dev ? ReadPrinterMetrics(*Dev) : TPrinterMetrics{};
    }
    Memo1->setFont(MakeFont(Opt.FontName, Opt.FontSize, Opt.FontStyle));
    ShowFontDescription(BytesToScreen(Opt.FontName), Opt.FontSize);
    std::copy(std::begin(Opt.Margins), std::end(Opt.Margins), DialogMargins);
    ResolveMargins(FMetrics, DialogMargins);
    // A unit not in the list leaves it without a selection; margins then show in pixels.
    ComboBox1->setCurrentIndex(Opt.Units <= muPixels ? int(Opt.Units) : -1);
    // Selecting an index that is already current sends no signal. With Units 0 the list already
    // stands at 0, so without this call the edits would keep "1.0".
    ComboBox1Change();
}

void TFPageSetup::ComboBox1Change()
{
    // Always the margins of the dialog's opening: what was typed is dropped.
    const int Unit = ComboBox1->currentIndex();
    // The flag is true for the horizontal margins, left and right, and false for top and bottom.
    // StorePageSetup must read each edit with the same flag.
    Edit3->setText(MarginText(FMetrics, DialogMargins[0], true, Unit));
    Edit4->setText(MarginText(FMetrics, DialogMargins[1], false, Unit));
    Edit5->setText(MarginText(FMetrics, DialogMargins[2], true, Unit));
    Edit6->setText(MarginText(FMetrics, DialogMargins[3], false, Unit));
}

void TFPageSetup::Btn1Click()
{
    // This font dialog belongs to the main window and outlives the call, so its Apply button is
    // hidden only while it runs here and shown again on either answer.
    QFontDialog* Dlg = FMain->FontDialog;
    // A face the system only substitutes ("Courier New" here) is not in the
    // dialog's list, which would then offer some other face; it is shown as
    // the face that actually draws the memo.
    Dlg->setCurrentFont(FontForDialog(Memo1->font()));
    // The memo takes the font only on OK, so there is nothing to apply.
    auto* Apply = Dlg->findChild<QPushButton*>(QStringLiteral("FontApply"));
    if (Apply)
        Apply->hide();
    // Stays null afterwards; this method does not put the earlier value back.
    FMain->FontApply = nullptr;
    if (Dlg->exec() == QDialog::Accepted) {
        const QFont F = Dlg->selectedFont();
        Memo1->setFont(F);
        ShowFontDescription(F.family(), F.pointSize());
    }
    if (Apply)
        Apply->show();
}

// Returns false at the first margin that cannot be read, after showing its error. By then Opt
// already holds the new font and unit, the margins read so far, and the opening margins for the
// rest, so a caller that needs the old settings must keep a copy.
bool TFPageSetup::StorePageSetup(TOptPrn& Opt)
{
    // Saved first because ReadFont overwrites the name.
    const std::string OldName = Opt.FontName;
    ReadFont(Memo1->font(), Opt.FontName, Opt.FontSize, Opt.FontStyle);
    // A face the user did not change keeps its stored bytes.
    if (Memo1->font().family() == BytesToScreen(OldName))
        Opt.FontName = OldName;
    std::copy(std::begin(DialogMargins), std::end(DialogMargins), Opt.Margins);
    const int Unit = ComboBox1->currentIndex();
    // The index -1 becomes 255 here, and LoadPageSetup turns 255 back into -1 because it lies
    // above muPixels.
    Opt.Units = uint8_t(Unit); // no selection is kept as 255
    const QLineEdit* Edits[4] = {Edit3, Edit4, Edit5, Edit6};
    for (int I = 0; I < 4; ++I) {
        // Indexes 0 and 2 are left and right, hence horizontal. The text is read in the unit now
        // selected, which fits because every change of unit rewrites all four edits.
        const TMarginRead R = ReadMargin(FMetrics, Edits[I]->text(), I % 2 == 0, Unit);
        if (!R.Ok()) {
            ShowErrorBox(parentWidget(), R.Error);
            return false;
        }
        Opt.Margins[I] = R.Pixels;
    }
    return true;
}
