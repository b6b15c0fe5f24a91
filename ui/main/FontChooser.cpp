#include "ui/main/FontChooser.h"

#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QPushButton>

FontChooser::FontChooser(QWidget* window) : QObject(window)
{
    m_dialog = new QFontDialog(window);
    m_dialog->setObjectName(QStringLiteral("fontDialog"));
    m_dialog->setOption(QFontDialog::DontUseNativeDialog);
    // No effects section: underline and strike-out are not offered. The sample
    // box stays; the effects box is the one holding check boxes.
    for (QGroupBox* box : m_dialog->findChildren<QGroupBox*>())
        if (!box->findChildren<QCheckBox*>().isEmpty())
            box->hide();
    if (auto* buttons = m_dialog->findChild<QDialogButtonBox*>()) {
        QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
        apply->setObjectName(QStringLiteral("fontApplyButton"));
        connect(apply, &QPushButton::clicked, this, [this] {
            if (m_apply)
                m_apply(m_dialog->currentFont());
        });
    }
}

void FontChooser::choose(QWidget* target)
{
    m_dialog->setCurrentFont(fontForDialog(target->font()));
    m_apply = [target](const QFont& f) { target->setFont(f); };
    if (m_dialog->exec() == QDialog::Accepted)
        target->setFont(m_dialog->selectedFont());
}

std::optional<QFont> FontChooser::pick(const QFont& current)
{
    // A face the system only substitutes ("Courier New" here) is not in the
    // dialog's list, which would then offer some other face; it is shown as
    // the face that actually draws the text.
    m_dialog->setCurrentFont(fontForDialog(current));
    auto* apply = m_dialog->findChild<QPushButton*>(QStringLiteral("fontApplyButton"));
    if (apply)
        apply->hide();
    m_apply = nullptr;
    std::optional<QFont> picked;
    if (m_dialog->exec() == QDialog::Accepted)
        picked = m_dialog->selectedFont();
    if (apply)
        apply->show();
    return picked;
}
