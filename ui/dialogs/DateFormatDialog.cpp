#include "ui/dialogs/DateFormatDialog.h"

#include "core/platform/Encoding.h"
#include "ui/controls/GlyphButton.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/WindowHelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int helpTopic = 101;

} // namespace

DateFormatDialog::DateFormatDialog(QWidget* owner, const FormatSettings& formats, std::function<Moment()> Clock,
                                   std::string helpPath)
    : QDialog(owner), m_formats(formats), m_clock(std::move(Clock)), m_helpPath(std::move(helpPath))
{
    setObjectName(QStringLiteral("dateFormatDialog"));
    setWindowTitle(tr("Quillet - Format Date/Time"));
    setFixedDialog(this, 264, 166);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    // Blocks the main window and every window it owns, but not the help
    // window m_helpButton opens without an owner, which stays usable meanwhile.
    setWindowModality(Qt::WindowModal);

    auto makeButton = [this](const char* name, const QString& caption, int left, int result) {
        auto* b = new GlyphButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setModalResult(result);
        b->setGeometry(left, 137, 75, 25);
        return b;
    };
    auto makeEdit = [this](const char* name, const QRect& bounds) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(bounds);
        return e;
    };
    auto makeRadio = [this](const char* name, const QString& caption, int top) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(QString::fromLatin1(name));
        r->setGeometry(177, top, 84, 17);
        connect(r, &QRadioButton::clicked, this, &DateFormatDialog::updateSample);
        return r;
    };
    auto makeLabel = [this](const char* name, const QString& caption, int top) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->move(4, top);
        l->adjustSize();
        return l;
    };

    // Made in tab order: no button is the default, so the focus starts on
    // "Cancel" and a hasty Enter changes nothing.
    m_cancelButton = makeButton("cancelButton", tr("Cancel"), 105, 2);
    m_helpButton = makeButton("helpButton", tr("Help"), 185, 0);
    m_dateEdit = makeEdit("dateEdit", {4, 21, 157, 21});
    m_timeEdit = makeEdit("timeEdit", {4, 64, 156, 21});
    m_sampleEdit = makeEdit("sampleEdit", {4, 108, 256, 21});
    m_sampleEdit->setReadOnly(true);
    m_sampleEdit->setFocusPolicy(Qt::ClickFocus);
    // The three share this parent, which makes them one exclusive group.
    m_insertDateRadio = makeRadio("insertDateRadio", tr("Insert date."), 26);
    m_insertTimeRadio = makeRadio("insertTimeRadio", tr("Insert time."), 50);
    m_insertBothRadio = makeRadio("insertBothRadio", tr("Insert both."), 74);
    m_okButton = makeButton("okButton", tr("OK"), 25, 1);
    m_dateLabel = makeLabel("dateLabel", tr("Date Format (d/m/y):"), 5);
    m_timeLabel = makeLabel("timeLabel", tr("Time Format (h:n:s):"), 48);
    m_sampleLabel = makeLabel("sampleLabel", tr("Output:"), 92);
    // The labels name the fields for a screen reader.
    m_dateLabel->setBuddy(m_dateEdit);
    m_timeLabel->setBuddy(m_timeEdit);
    m_sampleLabel->setBuddy(m_sampleEdit);

    QWidget* const order[] = {m_cancelButton, m_helpButton, m_dateEdit, m_timeEdit, m_sampleEdit, m_insertDateRadio, m_insertTimeRadio, m_insertBothRadio, m_okButton};
    for (std::size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);

    fitTranslatedTexts(this);

    connect(m_dateEdit, &QLineEdit::textChanged, this, &DateFormatDialog::updateSample);
    connect(m_timeEdit, &QLineEdit::textChanged, this, &DateFormatDialog::updateSample);
    connect(m_helpButton, &QPushButton::clicked, this, &DateFormatDialog::openHelp);
}

void DateFormatDialog::updateSample()
{
    const Moment now = m_clock();
    std::string sample;
    if (m_insertDateRadio->isChecked() || m_insertBothRadio->isChecked())
        sample = formatStamp(screenToBytes(m_dateEdit->text()), now, m_formats) + " ";
    if (m_insertTimeRadio->isChecked() || m_insertBothRadio->isChecked())
        sample += formatStamp(screenToBytes(m_timeEdit->text()), now, m_formats) + " ";
    m_sampleEdit->setText(bytesToScreen(sample));
}

void DateFormatDialog::openHelp()
{
    // A help window with no owner is the one window this dialog does not
    // block, and it stays open after the dialog, as a help viewer should.
    showHelp(nullptr, m_helpPath, helpTopic);
}

void DateFormatDialog::reject()
{
    done(2);
}

void DateFormatDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // Tab enters the radio group at its checked button (the first while none
    // is checked); the arrow keys move within it. Qt keeps this up afterwards.
    QRadioButton* const radios[] = {m_insertDateRadio, m_insertTimeRadio, m_insertBothRadio};
    const bool anyChecked = std::any_of(std::begin(radios), std::end(radios), [](auto* r) { return r->isChecked(); });
    for (QRadioButton* r : radios)
        r->setFocusPolicy(r->isChecked() || (!anyChecked && r == m_insertDateRadio) ? Qt::StrongFocus : Qt::ClickFocus);
    const auto place = [this] {
        if (m_host)
            centreOverOwner(this, m_host);
        keepOnDesktop(this);
    };
    place();
    whenFramed(this, place); // again with its own frame once known
}

void DateFormatDialog::keyPressEvent(QKeyEvent* e)
{
    // There is no cancel button, so Esc does nothing.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
