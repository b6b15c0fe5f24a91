/*
 * Builds the page setup window and carries font, unit and margins from a PrintOptions to the
 * widgets and back. loadPageSetup must run before storePageSetup, because it sets the metrics and
 * margins that the later conversions use. Margins exist in three forms: as stored, as resolved for
 * the page, and as text in the edits, which is rewritten on each change of unit. The four-element
 * arrays share the order left, top, right, bottom, and the storing loop relies on it to choose the
 * axis.
 */
#include "ui/dialogs/PageSetupDialog.h"

#include "core/platform/Encoding.h"
#include "core/print/MarginText.h"
#include "ui/controls/GlyphButton.h"
#include "ui/main/FontChooser.h"
#include "ui/print/PrinterDevice.h"
#include "ui/WindowHelpers.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

// The text "1.0" only fills the edit until loadPageSetup shows the real margin.
QLineEdit* makeEdit(QWidget* parent, const char* name, int left, int top)
{
    auto* e = new QLineEdit(QStringLiteral("1.0"), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(left, top, 58, 21);
    return e;
}

GlyphButton* makeButton(QWidget* parent, const char* name, const QString& text, int left, int top, int width)
{
    auto* b = new GlyphButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setGeometry(left, top, width, 25);
    return b;
}

} // namespace

PageSetupDialog::PageSetupDialog(QWidget* owner, FontChooser* fonts) : QDialog(owner), m_fonts(fonts)
{
    setObjectName(QStringLiteral("pageSetupDialog"));
    setWindowTitle(tr("Quillet - Page Setup"));
    setFixedDialog(this, 388, 194);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);

    m_fontGroup = new QGroupBox(tr("Font"), this);
    m_fontGroup->setObjectName(QStringLiteral("fontGroup"));
    m_fontGroup->setGeometry(4, 2, 237, 158);
    // The sample cannot be edited or take the focus, so its font changes only through
    // loadPageSetup and pickFont.
    m_fontDescription = new QPlainTextEdit(m_fontGroup);
    m_fontDescription->setObjectName(QStringLiteral("fontDescription"));
    m_fontDescription->setGeometry(8, 16, 220, 103);
    m_fontDescription->setReadOnly(true);
    m_fontDescription->setFocusPolicy(Qt::NoFocus);
    m_fontDescription->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The first of these three lines is a placeholder: showFontDescription replaces it with the
    // face and size, and the other two stay as the sample.
    m_fontDescription->setPlainText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\n0123456789"));
    m_pickFontButton = makeButton(m_fontGroup, "pickFontButton", tr("Pick Font..."), 137, 125, 92);

    m_marginsGroup = new QGroupBox(tr("Margins"), this);
    m_marginsGroup->setObjectName(QStringLiteral("marginsGroup"));
    m_marginsGroup->setGeometry(247, 2, 138, 158);
    m_leftLabel = makeLabel(m_marginsGroup, "leftLabel", tr("Left:"), 8, 18);
    m_leftEdit = makeEdit(m_marginsGroup, "leftEdit", 8, 35);
    m_rightLabel = makeLabel(m_marginsGroup, "rightLabel", tr("Right:"), 72, 18);
    m_rightEdit = makeEdit(m_marginsGroup, "rightEdit", 72, 35);
    m_topLabel = makeLabel(m_marginsGroup, "topLabel", tr("Top:"), 8, 63);
    m_topEdit = makeEdit(m_marginsGroup, "topEdit", 8, 79);
    m_bottomLabel = makeLabel(m_marginsGroup, "bottomLabel", tr("Bottom:"), 72, 63);
    m_bottomEdit = makeEdit(m_marginsGroup, "bottomEdit", 72, 79);
    m_unitsLabel = makeLabel(m_marginsGroup, "unitsLabel", tr("Unit of measure:"), 8, 109);
    m_unitsBox = new QComboBox(m_marginsGroup);
    m_unitsBox->setObjectName(QStringLiteral("unitsBox"));
    m_unitsBox->setGeometry(8, 125, 123, 21);
    m_unitsBox->addItems({tr("Inches"), tr("Centimeters"), tr("Pixels")});
    // The labels name the fields for a screen reader.
    m_leftLabel->setBuddy(m_leftEdit);
    m_rightLabel->setBuddy(m_rightEdit);
    m_topLabel->setBuddy(m_topEdit);
    m_bottomLabel->setBuddy(m_bottomEdit);
    m_unitsLabel->setBuddy(m_unitsBox);

    m_okButton = makeButton(this, "okButton", tr("OK"), 148, 166, 75);
    m_okButton->setModalResult(1);
    m_cancelButton = makeButton(this, "cancelButton", tr("Cancel"), 229, 166, 75);
    m_cancelButton->setModalResult(2);
    // No help topic is written for this dialog, so the button does nothing.
    m_helpButton = makeButton(this, "helpButton", tr("Help"), 310, 166, 75);

    // Each call puts its second widget right after its first, so the calls must follow the chain
    // from Cancel round to OK. The margins go left, right, top, bottom here, unlike the arrays,
    // which hold top before right.
    setTabOrder(m_cancelButton, m_helpButton);
    setTabOrder(m_helpButton, m_pickFontButton);
    setTabOrder(m_pickFontButton, m_leftEdit);
    setTabOrder(m_leftEdit, m_rightEdit);
    setTabOrder(m_rightEdit, m_topEdit);
    setTabOrder(m_topEdit, m_bottomEdit);
    setTabOrder(m_bottomEdit, m_unitsBox);
    setTabOrder(m_unitsBox, m_okButton);
    m_cancelButton->setFocus();
    fitTranslatedTexts(this);

    // Connected only after the list was filled: adding the first items selects entry 0 and emits
    // this signal, which would show margins before any were loaded.
    connect(m_unitsBox, &QComboBox::currentIndexChanged, this, &PageSetupDialog::showMarginsInUnit);
    connect(m_pickFontButton, &QPushButton::clicked, this, &PageSetupDialog::pickFont);
}

void PageSetupDialog::keyPressEvent(QKeyEvent* e)
{
    // No button is the cancel button, so Esc does nothing.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void PageSetupDialog::showFontDescription(const QString& face, int size)
{
    // Selects the first block up to its end, without the line break, so that the inserted text
    // replaces that line alone. Repeated calls therefore never pile up descriptions or touch the
    // sample below.
    QTextCursor c(m_fontDescription->document()->firstBlock());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(tr("%1 - %2 pt.").arg(face).arg(size));
}

void PageSetupDialog::loadPageSetup(const PrintOptions& opt, std::optional<PrinterMetrics> metrics, bool withoutPrinter)
{
    // This value counts only when metrics are passed in; otherwise the attempt to open the printer
    // decides it.
    m_withoutPrinter = withoutPrinter;
    if (metrics) {
        m_metrics = *metrics;
    } else {
        std::unique_ptr<PrintDevice> dev = openPrinterContext(true);
        m_withoutPrinter = !dev;
        // Metrics of nothing would show every margin as 0 and store 0 on OK.
        m_metrics = dev ? readPrinterMetrics(*dev) : defaultPageMetrics();
    }
    // A copy taken before resolveMargins works on m_margins, so that storePageSetup can give back
    // the untouched values when there is no printer.
    std::copy(std::begin(opt.margins), std::end(opt.margins), m_storedMargins);
    m_fontDescription->setFont(makeFont(opt.fontName, opt.fontSize, opt.fontStyle));
    showFontDescription(bytesToScreen(opt.fontName), opt.fontSize);
    std::copy(std::begin(opt.margins), std::end(opt.margins), m_margins);
    // The metrics and margins must be ready before the unit is selected below, since a changed
    // index runs showMarginsInUnit at once.
    resolveMargins(m_metrics, m_margins);
    // A unit not in the list leaves it without a selection; margins then show in pixels.
    m_unitsBox->setCurrentIndex(opt.units <= MarginUnit::Pixels ? int(opt.units) : -1);
    // Called directly as well, because selecting the index the list already has emits no signal.
    // With inches stored, the list is already at 0 after construction and the edits would keep
    // their old text.
    showMarginsInUnit();
}

void PageSetupDialog::showMarginsInUnit()
{
    // Always the margins of the dialog's opening: what was typed is dropped.
    const int unit = m_unitsBox->currentIndex();
    m_leftEdit->setText(marginText(m_metrics, m_margins[0], true, unit));
    m_topEdit->setText(marginText(m_metrics, m_margins[1], false, unit));
    m_rightEdit->setText(marginText(m_metrics, m_margins[2], true, unit));
    m_bottomEdit->setText(marginText(m_metrics, m_margins[3], false, unit));
    // The texts are read back from the edits so that storePageSetup compares like with like. They
    // are renewed on each change of unit, so changing the unit alone does not make a margin count
    // as typed.
    const QLineEdit* edits[4] = {m_leftEdit, m_topEdit, m_rightEdit, m_bottomEdit};
    for (int i = 0; i < 4; ++i)
        m_shownTexts[i] = edits[i]->text();
}

void PageSetupDialog::pickFont()
{
    // The memo takes the font only on OK, so there is nothing to apply.
    if (const std::optional<QFont> f = m_fonts->pick(m_fontDescription->font())) {
        // The font lives in the widget until storePageSetup reads it from there; a cancelled pick
        // returns no font and leaves both sample and description alone.
        m_fontDescription->setFont(*f);
        showFontDescription(f->family(), f->pointSize());
    }
}

bool PageSetupDialog::storePageSetup(PrintOptions& opt)
{
    // Copied first, because readFont overwrites opt.fontName and the comparison below needs the
    // earlier bytes.
    const std::string oldName = opt.fontName;
    readFont(m_fontDescription->font(), opt.fontName, opt.fontSize, opt.fontStyle);
    // A face the user did not change keeps its stored bytes.
    if (m_fontDescription->font().family() == bytesToScreen(oldName))
        opt.fontName = oldName;
    // Without a printer the margins shown are only those of a default page:
    // what the user leaves alone stays exactly as it was stored.
    std::copy(std::begin(m_withoutPrinter ? m_storedMargins : m_margins),
              std::end(m_withoutPrinter ? m_storedMargins : m_margins), opt.margins);
    // A stored unit of 255 is above Pixels, so loading it clears the selection and gives index -1,
    // which becomes 255 again as a byte. Any other unit outside the list, such as 7, is also
    // stored as 255.
    const int unit = m_unitsBox->currentIndex();
    opt.units = uint8_t(unit); // no selection is kept as 255
    const QLineEdit* edits[4] = {m_leftEdit, m_topEdit, m_rightEdit, m_bottomEdit};
    // Even indexes are left and right and convert horizontally, odd ones are top and bottom and
    // convert vertically. If the right edit (index 2) cannot be read, left and top have already
    // been handled and bottom is never reached.
    for (int i = 0; i < 4; ++i) {
        // The comparison is by text, so retyping exactly what was shown also keeps the stored
        // margin.
        if (m_withoutPrinter && edits[i]->text() == m_shownTexts[i])
            continue;
        const MarginRead r = readMargin(m_metrics, edits[i]->text(), i % 2 == 0, unit);
        if (!r.ok()) {
            showErrorBox(parentWidget(), r.error);
            return false;
        }
        opt.margins[i] = r.pixels;
    }
    return true;
}
