#include "ui/Accessibility.h"

#include "ui/controls/GlyphButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>

// The carrier of notices: no size, so it is never seen; what it holds is
// said as it appears.
class AccessibleNotice : public QWidget {
    Q_OBJECT
public:
    explicit AccessibleNotice(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("notice"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }
    QString text;
};

namespace {

// The caption without its access-key marks, as a screen reader should say it.
QString withoutAccessKeys(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i; // "&&" stands for one "&"
        out += caption[i];
    }
    return out;
}

// The dialogs' push button paints itself and keeps its own default role, so
// Qt's interface for push buttons would miss which one Enter presses.
class GlyphButtonAccessible : public QAccessibleWidget {
public:
    explicit GlyphButtonAccessible(GlyphButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutAccessKeys(button()->text());
        if (t == QAccessible::Accelerator)
            return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.defaultButton = button()->isDefaultButton();
        s.pressed = button()->isDown() || button()->isHeldDown();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Pressed the way a click presses it; later, since a button that ends
        // a modal dialog must not do so inside the screen reader's request.
        if (widget()->isEnabled())
            button()->animateClick();
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction() && !text(QAccessible::Accelerator).isEmpty())
            return {text(QAccessible::Accelerator)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    GlyphButton* button() const { return static_cast<GlyphButton*>(widget()); }
};

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(AccessibleNotice* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<AccessibleNotice*>(widget())->text;
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* quilletInterfaces(const QString& className, QObject* object)
{
    if (className == QLatin1String("GlyphButton"))
        return new GlyphButtonAccessible(static_cast<GlyphButton*>(object));
    if (className == QLatin1String("AccessibleNotice"))
        return new NoticeAccessible(static_cast<AccessibleNotice*>(object));
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(quilletInterfaces);
        return true;
    }();
    (void)installed;
}

void announce(QWidget* window, const QString& notice)
{
    if (!window)
        return;
    installAccessibleInterfaces();
    auto* carrier = window->findChild<AccessibleNotice*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly);
    if (!carrier)
        carrier = new AccessibleNotice(window);
    carrier->hide();
    carrier->text = notice;
    // Appearing is what is said; a notice like the last one is said again.
    carrier->show();
}

#include "Accessibility.moc"
