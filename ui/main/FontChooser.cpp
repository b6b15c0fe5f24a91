#include "ui/main/FontChooser.h"

#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

FontChooser::FontChooser(QWidget* window) : QObject(window)
{
    m_dialog = new QFontDialog(window);
    m_dialog->setObjectName(QStringLiteral("fontDialog"));
    m_dialog->setOption(QFontDialog::DontUseNativeDialog);
    // No effects section: underline and strike-out are not offered. The sample
    // box stays; the effects box is the one holding check boxes.
    for (QGroupBox* box : m_dialog->findChildren<QGroupBox*>()) {
        if (!box->findChildren<QCheckBox*>().isEmpty())
            box->hide();
        else if (!m_sample)
            m_sample = box->findChild<QLineEdit*>();
    }
    // Qt's dialog lets its layout squeeze the sample to nothing, and with the
    // effects box gone it does: the sample's line keeps the height of a line
    // in its font, which follows the font chosen.
    if (m_sample) {
        m_sample->installEventFilter(this);
        makeRoomForSample();
    }
    if (auto* buttons = m_dialog->findChild<QDialogButtonBox*>()) {
        QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
        apply->setObjectName(QStringLiteral("fontApplyButton"));
        connect(apply, &QPushButton::clicked, this, [this] {
            if (m_apply)
                m_apply(m_dialog->currentFont());
        });
    }
}

bool FontChooser::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_sample && e->type() == QEvent::FontChange)
        makeRoomForSample();
    return QObject::eventFilter(watched, e);
}

void FontChooser::makeRoomForSample()
{
    const int frame = m_sample->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_sample);
    m_sample->setMinimumHeight(QFontMetrics(m_sample->font()).height() + 2 * frame + 4);
}

void FontChooser::fillSample()
{
    // Qt's dialog writes its sample text only when a writing system is picked
    // and clears it while its family list is empty (as while it is built): the
    // text is put back at each opening. The sample box is the one without
    // check boxes.
    for (QGroupBox* box : m_dialog->findChildren<QGroupBox*>()) {
        auto* sample = box->findChild<QLineEdit*>();
        if (sample && box->findChildren<QCheckBox*>().isEmpty() && sample->text().isEmpty())
            sample->setText(QFontDatabase::writingSystemSample(QFontDatabase::Any));
    }
}

namespace {

// The dialog shows a face that is only substituted ("Courier New") under the
// name of the face that draws it. A font left on that face keeps the name it
// had, so an unchanged font is stored as it was.
QFont keepName(QFont chosen, const QFont& original)
{
    if (chosen.family() != original.family() && chosen.family() == fontForDialog(original).family())
        chosen.setFamily(original.family());
    return chosen;
}

} // namespace

void FontChooser::choose(QWidget* target)
{
    const QFont original = target->font();
    m_dialog->setCurrentFont(fontForDialog(original));
    fillSample();
    m_apply = [target, original](const QFont& f) { target->setFont(keepName(f, original)); };
    if (m_dialog->exec() == QDialog::Accepted)
        target->setFont(keepName(m_dialog->selectedFont(), original));
}

std::optional<QFont> FontChooser::pick(const QFont& current)
{
    // A face the system only substitutes ("Courier New" here) is not in the
    // dialog's list, which would then offer some other face; it is shown as
    // the face that actually draws the text.
    m_dialog->setCurrentFont(fontForDialog(current));
    fillSample();
    auto* apply = m_dialog->findChild<QPushButton*>(QStringLiteral("fontApplyButton"));
    if (apply)
        apply->hide();
    m_apply = nullptr;
    std::optional<QFont> picked;
    if (m_dialog->exec() == QDialog::Accepted)
        picked = keepName(m_dialog->selectedFont(), current);
    if (apply)
        apply->show();
    return picked;
}
