/*
 * Paints a push button with a glyph and caption in one of two looks, and gives it its part in a
 * dialog: default, cancel, help, close or a modal result. setKind() copies a row of the kind table
 * into the button's properties and loads its glyph. Keys reach the button through its own key
 * handler or through an event filter on its window, and both turn them into click(). Each click
 * then passes through nextCheckState(), which acts on the kind or modal result. paintEvent()
 * measures glyph and caption, has them laid out, and draws the image for the current state.
 */
#include "ui/controls/GlyphButton.h"

#include "ui/Accessibility.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

// Resources compiled into a static library are only linked in when something
// refers to them; this must stand outside any namespace.
static void initGlyphResources()
{
    Q_INIT_RESOURCE(glyphs);
}

namespace {

// One row per kind, looked up by the kind's numeric value, so the rows must stay in the order of
// ButtonKind. The caption is the untranslated source text, and a modalResult of 0 ends no dialog.
struct KindInfo {
    const char* caption;
    const char* resource;
    bool isDefaultButton;
    bool isCancelButton;
    int modalResult;
};

// Modal results: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 All.
constexpr KindInfo kindInfo[] = {
    {"", nullptr, false, false, 0},                                            // ButtonKind::Custom
    {QT_TRANSLATE_NOOP("GlyphButton", "OK"), "NBOK", true, false, 1},          // ButtonKind::Ok
    {QT_TRANSLATE_NOOP("GlyphButton", "Cancel"), "NBCANCEL", false, true, 2},  // ButtonKind::Cancel
    {QT_TRANSLATE_NOOP("GlyphButton", "&Help"), "NBHELP", false, false, 0},    // ButtonKind::Help
    {QT_TRANSLATE_NOOP("GlyphButton", "&Yes"), "NBYES", true, false, 6},       // ButtonKind::Yes
    {QT_TRANSLATE_NOOP("GlyphButton", "&No"), "NBNO", false, true, 7},         // ButtonKind::No
    {QT_TRANSLATE_NOOP("GlyphButton", "&Close"), "NBCLOSE", false, false, 0},  // ButtonKind::Close
    {QT_TRANSLATE_NOOP("GlyphButton", "Abort"), "NBABORT", false, false, 3},   // ButtonKind::Abort
    {QT_TRANSLATE_NOOP("GlyphButton", "&Retry"), "NBRETRY", false, false, 4},  // ButtonKind::Retry
    {QT_TRANSLATE_NOOP("GlyphButton", "&Ignore"), "NBIGNORE", false, false, 5}, // ButtonKind::Ignore
    {QT_TRANSLATE_NOOP("GlyphButton", "&All"), "NBALL", false, false, 8},      // ButtonKind::All
};

// Loaded once per kind and form and kept for the whole run; twice picks the 2x form.
const QImage& stockGlyph(ButtonKind kind, bool twice = false)
{
    // Each kind owns two neighbouring entries, normal and 2x: row 2 (Cancel) uses entries 4 and 5.
    // Custom has no resource and yields a null image.
    static std::array<QImage, 2 * std::size(kindInfo)> table;
    QImage& g = table[2 * size_t(kind) + (twice ? 1 : 0)];
    if (g.isNull() && kindInfo[size_t(kind)].resource) {
        initGlyphResources();
        g = loadPicture(QStringLiteral(":/glyphs/%1.xpm").arg(QLatin1String(kindInfo[size_t(kind)].resource)), twice ? 2 : 1);
    }
    return g;
}

// Windows-style line drawing: each segment stops one pixel short of its end
// point, and the next segment starts there. Segments are horizontal or vertical.
void polyLine(QPainter& p, const QColor& c, std::initializer_list<QPoint> points)
{
    const QPoint* a = points.begin();
    for (const QPoint* b = a + 1; b != points.end(); a = b++) {
        if (a->x() == b->x()) {
            // The start pixel is drawn and the end pixel left out, in either direction. From y=24
            // up to y=0 the fill starts at 1 and is 24 high, covering 1 to 24; the next segment
            // supplies pixel 0.
            const int Y0 = b->y() > a->y() ? a->y() : b->y() + 1;
            p.fillRect(a->x(), Y0, 1, std::abs(b->y() - a->y()), c);
        } else {
            const int X0 = b->x() > a->x() ? a->x() : b->x() + 1;
            p.fillRect(X0, a->y(), std::abs(b->x() - a->x()), 1, c);
        }
    }
}

void frameRect(QPainter& p, const QRect& r, const QColor& c)
{
    // QRect's right() and bottom() lie inside the rectangle, so all four strips stay within r.
    p.fillRect(r.left(), r.top(), r.width(), 1, c);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, c);
    p.fillRect(r.left(), r.top(), 1, r.height(), c);
    p.fillRect(r.right(), r.top(), 1, r.height(), c);
}

// The dotted focus rectangle: every other pixel of its edge.
void drawFocusDots(QPainter& p, const QRect& r, const QColor& c)
{
    const auto dot = [&](int x, int y) {
        // The parity of the coordinates decides, not a running count, so the pattern runs on
        // unbroken around the corners.
        if ((x + y) % 2 == 0)
            p.fillRect(x, y, 1, 1, c);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        dot(x, r.bottom());
    }
    // The first and last rows were done above with the top and bottom edges.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        dot(r.right(), y);
    }
}

} // namespace

// ---- GlyphButton -------------------------------------------------------------------

GlyphButton::GlyphButton(QWidget* parent) : QPushButton(parent)
{
    // Every pixel is painted in paintEvent, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Inside a QDialog a push button is auto-default unless told otherwise, and the dialog would
    // then click it on Enter by itself. Here eventFilter() and keyPressEvent() decide what Enter
    // does.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    resize(75, 25);
    // Listening to the whole application is needed because a default button changes its look when
    // focus moves between other widgets, of which it gets no event itself.
    connect(qApp, &QApplication::focusChanged, this, &GlyphButton::focusChanged);
    installAccessibleInterfaces();
}

GlyphButton::~GlyphButton()
{
    // A focused button loses its focus in QWidget's destructor, which reports
    // the change after this part of the object is gone.
    disconnect(qApp, &QApplication::focusChanged, this, &GlyphButton::focusChanged);
    if (m_watched)
        m_watched->removeEventFilter(this);
}

void GlyphButton::setLook(ButtonLook value)
{
    if (value != m_look) {
        m_look = value;
        update();
    }
}

ButtonKind GlyphButton::kind() const
{
    if (m_kind != ButtonKind::Custom) {
        const KindInfo& i = kindInfo[size_t(m_kind)];
        // The fallback is found out on reading, not when a property is set: an Ok button given
        // modal result 6 reads as Custom from the next call on, and stays so even if 1 is put
        // back. The caption is not compared, so a changed text keeps the kind.
        if (m_defaultButton != i.isDefaultButton || m_cancelButton != i.isCancelButton || m_modalResult != i.modalResult || m_modifiedGlyph)
            m_kind = ButtonKind::Custom;
    }
    return m_kind;
}

void GlyphButton::setKind(ButtonKind value)
{
    // Compared with what kind() reads, so a stock kind that has fallen back can
    // be set again.
    if (value == kind())
        return;
    if (value != ButtonKind::Custom) {
        const KindInfo& i = kindInfo[size_t(value)];
        setDefaultButton(i.isDefaultButton);
        setCancelButton(i.isCancelButton);
        setText(tr(i.caption));
        setModalResult(i.modalResult);
        // The glyph is set directly, as the button's own setGlyph() would mark it as modified and
        // kind() would fall back to Custom.
        m_glyph.setGlyph(stockGlyph(value));
        m_glyph.setNumGlyphs(2);
        const QImage& twice = stockGlyph(value, true);
        // Only a picture that really came at ratio 2 is kept; otherwise the 2x glyph stays empty
        // and paintEvent() draws the normal one at any scale.
        m_glyph2x.setGlyph(twice.devicePixelRatio() == 2 ? twice : QImage());
        m_glyph2x.setNumGlyphs(2);
        m_modifiedGlyph = false;
    }
    // Choosing Custom changes nothing but the kind: caption, glyph, roles and modal result stay as
    // they were.
    m_kind = value;
    update();
}

void GlyphButton::setGlyph(const QImage& value)
{
    m_glyph.setGlyph(value);
    // The 2x form belongs to the previous picture and would still be drawn on a scaled screen.
    m_glyph2x.setGlyph(QImage());
    m_modifiedGlyph = true;
    update();
}

void GlyphButton::setGlyph(const QPixmap& value)
{
    setGlyph(value.toImage());
}

// Call this after setGlyph(), which may set the count itself from the shape of the strip. Both
// forms get the same count so that a state picks the same cell in each.
void GlyphButton::setNumGlyphs(int value)
{
    m_glyph.setNumGlyphs(value);
    m_glyph2x.setNumGlyphs(value);
    update();
}

void GlyphButton::setGlyphPlacement(GlyphPlacement value)
{
    if (value != m_glyphPlacement) {
        m_glyphPlacement = value;
        update();
    }
}

void GlyphButton::setMargin(int value)
{
    // Values below -1 are ignored and leave the old margin in place.
    if (value != m_margin && value >= -1) {
        m_margin = value;
        update();
    }
}

void GlyphButton::setSpacing(int value)
{
    if (value != m_spacing) {
        m_spacing = value;
        update();
    }
}

void GlyphButton::setMarginH(int value)
{
    if (value != m_marginH) {
        m_marginH = value;
        update();
    }
}

void GlyphButton::setMarginV(int value)
{
    if (value != m_marginV) {
        m_marginV = value;
        update();
    }
}

void GlyphButton::setHeldDown(bool value)
{
    if (value != m_heldDown) {
        m_heldDown = value;
        update();
    }
}

QColor GlyphButton::downColor() const
{
    // An invalid colour stands for the palette's button face, so setDownColor(QColor()) goes back
    // to it.
    return m_downColor.isValid() ? m_downColor : sysColor(QPalette::Button);
}

void GlyphButton::setDownColor(const QColor& value)
{
    if (value != m_downColor) {
        m_downColor = value;
        update();
    }
}

void GlyphButton::setModalResult(int value)
{
    m_modalResult = value;
}

void GlyphButton::setDefaultButton(bool value)
{
    if (value != m_defaultButton) {
        m_defaultButton = value;
        watchWindow();
        // The arguments are not used; the call works out m_active again, because a default button
        // can be active without having the focus.
        focusChanged(nullptr, nullptr);
    }
}

void GlyphButton::setCancelButton(bool value)
{
    if (value != m_cancelButton) {
        m_cancelButton = value;
        watchWindow();
    }
}

int GlyphButton::helpContext() const
{
    // The number is kept as a dynamic property, which lets nextCheckState() read it from any
    // parent widget whatever its class. Unset reads as 0.
    return property(helpContextProperty).toInt();
}

void GlyphButton::setHelpContext(int value)
{
    setProperty(helpContextProperty, value);
}

bool GlyphButton::isActive() const
{
    // This is the widget that has, or would regain, the window's focus, so the answer holds while
    // the window is inactive too.
    const QWidget* focus = window()->focusWidget();
    if (focus == this)
        return true;
    // The default button looks active while the focus is in an edit field, say, or nowhere, and
    // gives way as soon as another push button has it.
    return m_defaultButton && !qobject_cast<const QPushButton*>(focus);
}

void GlyphButton::focusChanged(QWidget*, QWidget*)
{
    const bool active = isActive();
    if (active != m_active) {
        m_active = active;
        update();
    }
}

void GlyphButton::watchWindow()
{
    // Only a button with a default or cancel role needs the window's keys, and one that is itself
    // the window has nothing to watch.
    QWidget* want = (m_defaultButton || m_cancelButton) && window() != this ? window() : nullptr;
    if (m_watched == want)
        return;
    // The old window must lose the filter first, or a button moved to another dialog would go on
    // answering keys of the one it left.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = want;
    if (want)
        want->installEventFilter(this);
}

QColor GlyphButton::sysColor(QPalette::ColorRole role) const
{
    // System colours do not change with the window's activation or the
    // button's enabled state.
    return palette().color(QPalette::Active, role);
}

GlyphColors GlyphButton::glyphColors() const
{
    // The order is that of the members of GlyphColors: face, highlight, shadow. All three are of
    // one type, so a swap would compile unnoticed.
    return {sysColor(QPalette::Button), sysColor(QPalette::Light), sysColor(QPalette::Dark)};
}

ButtonState GlyphButton::drawingState() const
{
    // Disabled comes before pressed, so a disabled button that is held down still shows its
    // disabled glyph.
    if (!isEnabled())
        return ButtonState::Disabled;
    return isDown() || m_heldDown ? ButtonState::Down : ButtonState::Up;
}

bool GlyphButton::event(QEvent* e)
{
    // ParentChange comes only to the widget that is moved itself. If a panel holding the button is
    // moved to another window, the check at Show picks up the new one.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show)
        watchWindow();
    // The result is dropped on purpose: the call leaves the image in the shared list, ready for
    // the first painting.
    if (e->type() == QEvent::Show && !m_glyph.isEmpty())
        m_glyph.stateImage(isEnabled() ? ButtonState::Up : ButtonState::Disabled, glyphColors());
    return QPushButton::event(e);
}

bool GlyphButton::eventFilter(QObject* watched, QEvent* e)
{
    // Only keys the focused control let pass reach the window.
    if (watched == m_watched && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // The keypad flag is not among these, so Enter on the keypad counts like Return.
        if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (k->key() == Qt::Key_Escape && m_cancelButton && canFocus()) {
            click();
            // Returning true stops the key here; a QDialog would otherwise also reject itself on
            // Esc.
            return true;
        }
        // A focused push button is left to deal with Enter itself, so the default button does not
        // answer in its place.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_defaultButton && canFocus()
            && !qobject_cast<QPushButton*>(window()->focusWidget())) {
            click();
            return true;
        }
    }
    return QPushButton::eventFilter(watched, e);
}

void GlyphButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
            // Ignored, the key travels on to the parent widgets; eventFilter() lets such
            // combinations pass as well.
            e->ignore();
        } else {
            // Enter clicks the focused button whether or not it is the default one, and accepting
            // the key keeps it from the window.
            click();
            e->accept();
        }
        return;
    }
    QPushButton::keyPressEvent(e);
}

void GlyphButton::suppressClickThen(std::function<void()> after)
{
    // Called from within QAbstractButton's click, just before it emits
    // released() and clicked(): those are held back, and after runs once the
    // click has been handled.
    const bool wasBlocked = blockSignals(true);
    // With this as the context object, the call is dropped if the button is destroyed before the
    // event loop gets to it.
    QTimer::singleShot(0, this, [this, wasBlocked, after = std::move(after)] {
        // Signals come back before after() runs, since for a Help button after() emits one of this
        // very object.
        blockSignals(wasBlocked);
        after();
    });
}

void GlyphButton::nextCheckState()
{
    // Every click (mouse, Space, Enter, Esc, access key, click()) passes here
    // before the clicked signal.
    QPushButton::nextCheckState();
    if (m_kind == ButtonKind::Help) {
        // The search starts at the button and climbs, and the first number other than 0 wins: with
        // button 0, panel 0 and dialog 120 it asks for 120. If none is found, the click goes on as
        // an ordinary one.
        for (const QWidget* w = this; w; w = w->parentWidget()) {
            if (const int context = w->property(helpContextProperty).toInt()) {
                suppressClickThen([this, context] { emit helpRequested(context); });
                return;
            }
        }
    } else if (m_kind == ButtonKind::Close) {
        if (QWidget* form = window(); form != this) {
            // The window may be gone by the time the queued call runs, hence the guarded pointer.
            suppressClickThen([form = QPointer<QWidget>(form)] {
                if (form)
                    form->close();
            });
            return;
        }
    }
    // done() is called before clicked() is emitted, so handlers of that signal find the dialog
    // already finished. In a window that is no QDialog the result has no effect.
    if (m_modalResult != 0)
        if (auto* dlg = qobject_cast<QDialog*>(window()))
            dlg->done(m_modalResult);
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    // This covers disabled buttons too: one held down gets the pressed frame although its state is
    // Disabled.
    const bool pressed = isDown() || m_heldDown;
    const bool focused = hasFocus();
    const bool active = isActive();
    const ButtonState state = drawingState();
    const QColor face = sysColor(QPalette::Button);
    const QColor shadow = sysColor(QPalette::Dark);
    const QColor light = sysColor(QPalette::Light);

    QRect r = rect();
    if (m_look == ButtonLook::Inset) {
        // A black-outlined face, raised when up and sunken when pressed, in a
        // sunken one-pixel ring.
        p.fillRect(1, 1, w - 2, h - 2, Qt::black);
        // Each fill is one pixel smaller on every side than the last, which leaves the outline. At
        // 75x25 the black covers 73x23 from (1,1) and the face 71x21 from (2,2).
        p.fillRect(2, 2, w - 4, h - 4, pressed ? downColor() : face);
        polyLine(p, shadow, {{0, h - 1}, {0, 0}, {w, 0}});
        if (pressed)
            polyLine(p, shadow, {{2, h - 3}, {2, 2}, {w - 2, 2}});
        else
            polyLine(p, shadow, {{2, h - 3}, {w - 3, h - 3}, {w - 3, 1}});
        // It starts at x=1 and stops short of y=0, so the two corners where light and shadow meet
        // keep the shadow colour.
        polyLine(p, light, {{1, h - 1}, {w - 1, h - 1}, {w - 1, 0}});
        if (!pressed)
            polyLine(p, light, {{2, h - 4}, {2, 2}, {w - 3, 2}});
        if (pressed)
            r.translate(1, 1);
    } else {
        p.fillRect(r, face);
        if (active || focused) {
            frameRect(p, r, sysColor(QPalette::Shadow));
            r.adjust(1, 1, -1, -1);
        }
        if (pressed) {
            frameRect(p, r, shadow);
            r.adjust(1, 1, -1, -1);
        } else {
            QStyleOptionButton o;
            o.initFrom(this);
            o.rect = r;
            // The style must not draw a focus mark of its own, as the dots are drawn at the end of
            // this method.
            o.state &= ~QStyle::State_HasFocus;
            o.state |= QStyle::State_Raised;
            o.features = QStyleOptionButton::None;
            style()->drawControl(QStyle::CE_PushButtonBevel, &o, &p, this);
            r = style()->subElementRect(QStyle::SE_PushButtonContents, &o, this);
        }
        // An active button lays out its content in the same rectangle up or pressed, 73x23 from
        // (1,1) at 75x25, whatever the branches above left in r.
        if (active)
            r = rect().adjusted(1, 1, -1, -1);
    }
    // Only the left and top edges move, so the content area shrinks: 73 wide with a horizontal
    // margin of 10 leaves 63.
    r.setLeft(r.left() + m_marginH);
    r.setTop(r.top() + m_marginV);

    const QString caption = text();
    ButtonLayoutInput in;
    in.contentWidth = r.width();
    in.contentHeight = r.height();
    if (!m_glyph.isEmpty()) {
        in.glyphWidth = m_glyph.imageWidth();
        in.glyphHeight = m_glyph.imageHeight();
    }
    if (!caption.isEmpty()) {
        // Measured with the same mnemonic flag it is drawn with, so the & of "&Help" takes up no
        // width.
        const QSize ts = fontMetrics().size(Qt::TextShowMnemonic, caption);
        in.textWidth = ts.width();
        in.textHeight = ts.height();
    }
    in.layout = m_glyphPlacement;
    in.margin = m_margin;
    in.spacing = m_spacing;
    const ButtonLayoutResult out = layoutGlyphAndCaption(in);

    if (!m_glyph.isEmpty()) {
        // A device that scales by 2 or more gets the stock glyph's 2x form, in the same place.
        const bool twice = p.device()->devicePixelRatioF() > 1 && !m_glyph2x.isEmpty();
        QImage image = (twice ? m_glyph2x : m_glyph).stateImage(state, glyphColors());
        // The layout counts in the normal glyph's size, and at ratio 2 a 36x36 image fills 18x18.
        // Setting the ratio detaches this copy and leaves the stored image alone.
        image.setDevicePixelRatio(twice ? 2 : 1);
        p.drawImage(r.left() + out.glyphX, r.top() + out.glyphY, image);
    }

    if (!caption.isEmpty()) {
        const QRect textRect(r.left() + out.textX, r.top() + out.textY, in.textWidth, in.textHeight);
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (state == ButtonState::Disabled) {
            p.setPen(light);
            // The light copy goes down first, one pixel right and down, and the shadow text over
            // it gives the embossed look. Enabled is passed as true so that the style adds no
            // greying of its own.
            style()->drawItemText(&p, textRect.translated(1, 1), flags, palette(), true, caption);
            p.setPen(shadow);
        } else {
            p.setPen(sysColor(QPalette::ButtonText));
        }
        style()->drawItemText(&p, textRect, flags, palette(), true, caption);
    }

    if (active && focused) {
        QRect f = rect().adjusted(4, 4, -4, -4);
        // The dots follow the content, which the inset look shifts by one pixel when pressed.
        if (m_look == ButtonLook::Inset && pressed)
            f.translate(1, 1);
        drawFocusDots(p, f, sysColor(QPalette::ButtonText));
    }
}
