#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QPrintPreviewDialog>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <QScreen>
#include <QWidget>
#include <QFontDatabase>
#include <QFontInfo>

#include "core/platform/Encoding.h"
#include "ui/Translations.h"

#include <algorithm>

DesktopRect virtualDesktop()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return {0, 0, 1024, 768};
    const QRect r = s->virtualGeometry();
    return {r.left(), r.top(), r.width(), r.height()};
}

namespace {

QMargins marginsBetween(const QRect& frame, const QRect& client)
{
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

bool frameKnown(const QWidget* w)
{
    return w->frameGeometry() != w->geometry() || (w->windowFlags() & Qt::FramelessWindowHint);
}

} // namespace

QMargins frameMargins(const QWidget* w)
{
    // A window manager frames windows of a kind alike: one fixed in size has
    // no handle to resize it by, so its frame is lower than its owner's.
    static QMargins lastFixed, lastSizable;
    const bool fixed = w->minimumSize() == w->maximumSize();
    QMargins& last = fixed ? lastFixed : lastSizable;
    if (frameKnown(w)) {
        const QMargins m = marginsBetween(w->frameGeometry(), w->geometry());
        if (w->parentWidget())
            last = m;
        return m;
    }
    if (!last.isNull() && w->parentWidget())
        return last;
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!owner || !frameKnown(owner))
        return {};
    return marginsBetween(owner->frameGeometry(), owner->geometry());
}

QRect outerGeometry(const QWidget* w)
{
    return w->geometry().marginsAdded(frameMargins(w));
}

void moveFrameTo(QWidget* w, const QPoint& p)
{
    // Before the window exists Qt takes a top-level's position as its frame's,
    // and once framed it accounts for the frame itself; in between (shown,
    // not framed yet) the client is placed where the frame will leave it.
    if (!w->testAttribute(Qt::WA_WState_Created) || frameKnown(w)) {
        w->move(p);
        return;
    }
    const QMargins m = frameMargins(w);
    w->move(p + QPoint(m.left(), m.top()));
}

namespace {

constexpr int frameWaitTries = 100;
constexpr int frameWaitStep = 20; // ms

void waitForFrame(QPointer<QWidget> w, std::function<void()> act, int triesLeft, bool evenUnframed)
{
    if (!w)
        return;
    if (frameKnown(w) || (triesLeft == 0 && evenUnframed)) {
        act();
        return;
    }
    if (triesLeft > 0)
        QTimer::singleShot(frameWaitStep, w, [w, act = std::move(act), triesLeft, evenUnframed]() mutable {
            waitForFrame(w, std::move(act), triesLeft - 1, evenUnframed);
        });
}

} // namespace

void whenFramed(QWidget* w, std::function<void()> act)
{
    waitForFrame(w, std::move(act), frameWaitTries, false);
}

void whenFramedOrNever(QWidget* w, std::function<void()> act)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        QTimer::singleShot(0, w, std::move(act));
        return;
    }
    waitForFrame(w, std::move(act), frameWaitTries, true);
}

namespace {

// Waits for the first expose of a window; its picture is painted and handed
// over while the expose is handled, so act runs after that.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWidget* w, std::function<void()> act) : QObject(w), m_widget(w), m_act(std::move(act)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, m_widget, std::move(m_act));
            deleteLater();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QWidget* m_widget;
    std::function<void()> m_act;
};

} // namespace

void whenShown(QWidget* w, std::function<void()> act)
{
    QWindow* window = w->windowHandle();
    if (!window || window->isExposed()) {
        QTimer::singleShot(0, w, std::move(act));
        return;
    }
    window->installEventFilter(new ExposeWatch(w, std::move(act)));
}

void centreOverOwner(QWidget* dlg, const QWidget* owner)
{
    const QRect o = outerGeometry(owner);
    const QSize d = outerGeometry(dlg).size();
    moveFrameTo(dlg, {centreOver(o.left(), o.width(), d.width()), centreOver(o.top(), o.height(), d.height())});
}

namespace {

constexpr int settleLooks = 20;
constexpr int settleStep = 50; // ms

void keepPlaced(QPointer<QWidget> w, std::function<QPoint()> place, int looksLeft)
{
    if (!w || !w->isVisible())
        return;
    const QPoint p = place();
    if (outerGeometry(w).topLeft() != p)
        moveFrameTo(w, p);
    if (looksLeft > 0)
        QTimer::singleShot(settleStep, w, [w, place = std::move(place), looksLeft]() mutable {
            keepPlaced(w, std::move(place), looksLeft - 1);
        });
}

} // namespace

void placeAsFramed(QWidget* w, std::function<QPoint()> place)
{
    moveFrameTo(w, place());
    QPointer<QWidget> guarded(w);
    whenFramed(w, [guarded, place = std::move(place)]() mutable { keepPlaced(guarded, std::move(place), settleLooks); });
}

void centreOverOwnerAsFramed(QWidget* dlg, const QWidget* owner)
{
    QPointer<const QWidget> o(owner);
    placeAsFramed(dlg, [dlg, o] {
        if (!o)
            return outerGeometry(dlg).topLeft();
        const QRect r = outerGeometry(o);
        const QSize d = outerGeometry(dlg).size();
        return QPoint(centreOver(r.left(), r.width(), d.width()), centreOver(r.top(), r.height(), d.height()));
    });
}

void keepOnDesktop(QWidget* w)
{
    const QRect f = outerGeometry(w);
    int32_t left = f.left(), top = f.top();
    fitWindowToDesktop(left, top, f.width(), f.height(), virtualDesktop());
    moveFrameTo(w, {left, top});
}

namespace {

// The buttons of a dialog's frame are asked for by its flags, which every
// window manager reads. Under X, though, window managers such as openbox keep
// offering minimising for every dialog whatever its hints ask (and
// maximising for one that can be resized), and minimising a modal box
// iconifies its owner with it; they offer neither only for a torn-off
// toolbar. So under X each dialog is typed as a toolbar first, and as a dialog
// after it for window managers that do not know that type. The type is taken
// from Qt's window property whenever the flags reach the X window, which is
// done here once more, after the window is made and before it is mapped.
//
// Where a window manager still lets a modal box or the window it blocks be
// minimised alone, the one that comes back brings the other: a blocked window
// without its box, or a box without its window, would leave the user stuck.
class DialogFrames : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !static_cast<QShowEvent*>(e)->spontaneous()) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            // The print preview is a window to look at pages in, sized at will.
            if (dialog && dialog->isWindow() && !qobject_cast<QPrintPreviewDialog*>(dialog)) {
                offerOnlyClosing(dialog->windowHandle());
                // A window manager gives the focus to a new dialog, but not to
                // a toolbar it does not need to: a box that is not modal asks
                // for it once shown, so the focus comes back to its window
                // when it closes, as after any dialog.
                if (!dialog->isModal() && !dialog->testAttribute(Qt::WA_ShowWithoutActivating)) {
                    QPointer<QDialog> d(dialog);
                    whenFramed(dialog, [d] {
                        if (d && d->isVisible() && !d->isActiveWindow())
                            d->activateWindow();
                    });
                }
            }
        } else if (e->type() == QEvent::WindowStateChange) {
            auto* widget = qobject_cast<QWidget*>(watched);
            const auto* change = static_cast<QWindowStateChangeEvent*>(e);
            if (widget && widget->isWindow() && (change->oldState() & Qt::WindowMinimized) && !widget->isMinimized())
                QTimer::singleShot(0, widget, [widget] { bringBackTheOther(widget); });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    static void offerOnlyClosing(QWindow* window)
    {
        if (!window)
            return;
        constexpr Qt::WindowFlags frameButtons = Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint;
        constexpr Qt::WindowFlags closingOnly =
            Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        const Qt::WindowFlags flags = (window->flags() | closingOnly) & ~frameButtons;
        if (QGuiApplication::platformName() == QLatin1String("xcb")
            && !window->property("_q_xcb_wm_window_type").isValid()) {
            constexpr int x11ToolbarType = 0x08;
            window->setProperty("_q_xcb_wm_window_type", x11ToolbarType);
            window->setFlags(flags ^ Qt::WindowContextHelpButtonHint); // a change, so the flags go out
        }
        window->setFlags(flags);
    }

    static void restore(QWidget* w)
    {
        if (!w->isMinimized())
            return;
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        w->raise();
    }

    static void bringBackTheOther(QWidget* restored)
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->parentWidget())
            return;
        QWidget* owner = box->parentWidget()->window();
        if (restored == box) {
            restore(owner);
            box->raise();
        } else if (restored == owner) {
            restore(box);
            box->activateWindow();
        }
    }
};

} // namespace

void setUpDialogWindows()
{
    static QPointer<DialogFrames> installed;
    if (installed || !qApp)
        return;
    installed = new DialogFrames(qApp);
    qApp->installEventFilter(installed);
}

QFont dialogFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    return f;
}

void setFixedDialog(QWidget* dlg, int clientWidth, int clientHeight)
{
    dlg->setFixedSize(clientWidth, clientHeight);
    dlg->setWindowFlags((dlg->windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint
                         | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
                        & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    dlg->setFont(dialogFont());
}

namespace {

constexpr int translatedGap = 6;    // between a grown control and the one it pushed along
constexpr int translatedMargin = 4; // between the controls and the dialog's right edge

bool rowsOverlap(const QRect& a, const QRect& b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Moves the controls to the right of moved on its row that it now runs into.
void pushAlong(const QList<QWidget*>& controls, QWidget* moved)
{
    for (QWidget* other : controls) {
        if (other == moved || other->x() <= moved->x() || !rowsOverlap(other->geometry(), moved->geometry()))
            continue;
        const int least = moved->geometry().right() + 1 + translatedGap;
        if (other->x() < least) {
            other->move(least, other->y());
            pushAlong(controls, other);
        }
    }
}

} // namespace

void fitTranslatedTexts(QWidget* dlg)
{
    if (!translationInstalled())
        return;
    QList<QWidget*> controls = dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (QWidget* w : controls) {
        const auto* label = qobject_cast<QLabel*>(w);
        const bool text = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)
                          || (label && !label->wordWrap() && label->pixmap().isNull());
        const int missing = w->sizeHint().width() - w->width();
        if (!text || missing <= 0)
            continue;
        w->resize(w->width() + missing, w->height());
        pushAlong(controls, w);
    }
    // A bar across the whole dialog (a status line) widens with it.
    const int width = dlg->width();
    const auto across = [width](const QWidget* w) { return w->x() <= 0 && w->geometry().right() + 1 >= width; };
    int right = 0;
    for (QWidget* w : controls)
        if (!w->isHidden() && !across(w))
            right = std::max(right, w->geometry().right() + 1);
    if (right + translatedMargin <= width)
        return;
    dlg->setFixedWidth(right + translatedMargin);
    for (QWidget* w : controls)
        if (across(w))
            w->resize(dlg->width() - w->x(), w->height());
}

void showErrorBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(appTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

void closeModalWindows()
{
    // Each one's own event loop ends once control goes back to it.
    for (int i = 0; i < 20; ++i) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
        if (w->isVisible())
            w->hide();
    }
}

QFont makeFont(const std::string& name, int32_t pointSize, uint8_t look)
{
    QFont f(bytesToScreen(name));
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(look & FontStyleBold);
    f.setItalic(look & FontStyleItalic);
    f.setUnderline(look & FontStyleUnderline);
    f.setStrikeOut(look & FontStyleStrikeOut);
    return f;
}

void readFont(const QFont& font, std::string& name, int32_t& pointSize, uint8_t& look)
{
    name = screenToBytes(font.family());
    // A font given in pixels (the design fonts) is stored in points, as the font dialog shows it.
    pointSize = font.pointSize() > 0 ? font.pointSize() : int32_t(QFontInfo(font).pointSize());
    look = uint8_t((font.bold() ? FontStyleBold : 0) | (font.italic() ? FontStyleItalic : 0) | (font.underline() ? FontStyleUnderline : 0)
                    | (font.strikeOut() ? FontStyleStrikeOut : 0));
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/quillet%1.xpm").arg(size), QSize(size, size));
    return icon;
}

QFont fontForDialog(const QFont& font)
{
    QFont f = font;
    if (!QFontDatabase::hasFamily(f.family()))
        f.setFamily(QFontInfo(f).family());
    return f;
}

namespace {

bool isUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isUserInputOrOutsideClose(const QEvent* e)
{
    return isUserInput(e->type()) || (e->type() == QEvent::Close && e->spontaneous());
}
