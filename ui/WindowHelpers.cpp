#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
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
    if (frameKnown(w))
        return marginsBetween(w->frameGeometry(), w->geometry());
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

void centreOverOwner(QWidget* dlg, const QWidget* owner)
{
    const QRect o = outerGeometry(owner);
    const QSize d = outerGeometry(dlg).size();
    moveFrameTo(dlg, {centreOver(o.left(), o.width(), d.width()), centreOver(o.top(), o.height(), d.height())});
}

void keepOnDesktop(QWidget* w)
{
    const QRect f = outerGeometry(w);
    int32_t left = f.left(), top = f.top();
    fitWindowToDesktop(left, top, f.width(), f.height(), virtualDesktop());
    moveFrameTo(w, {left, top});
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
