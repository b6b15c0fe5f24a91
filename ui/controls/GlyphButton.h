// The push button of every dialog. It paints itself completely: its own inset
// look (a raised face with a black outline in a one-pixel sunken well) or the
// platform's standard look, an optional glyph beside the caption, and ten
// stock kinds that set caption, glyph, roles and modal result at once.
#pragma once
#include "core/layout/ButtonLayout.h"
#include "ui/controls/ButtonGlyph.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPushButton>

#include <functional>

class QPixmap;

enum class ButtonKind { Custom, Ok, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All };

// ButtonLook::Inset selects the inset look; the other three all select the standard look.
enum class ButtonLook { AutoDetect, Win31, Standard, Inset };

// Roles and modal result: a click on a button with a non-zero modalResult ends
// its QDialog with done(modalResult). Enter presses the focused button; the
// Default button takes Enter only while the focus is on a control that is not a
// push button, and Esc presses the Cancel button. Both keys are caught by an
// event filter the button installs on its window while it holds one of the
// roles, so they reach it only after the focused control has let them pass.
// Qt's own default-button machinery (QPushButton::setDefault, autoDefault) is
// not used: it would move the dialog's first focus to the Default button.
//
// Help: a ButtonKind::Help button looks for the first non-zero "HelpContext" property on
// itself and then its parents, and emits helpRequested with it instead of
// clicking; the owner connects that to the help window.
class GlyphButton : public QPushButton {
    Q_OBJECT
public:
    explicit GlyphButton(QWidget* parent = nullptr);
    ~GlyphButton() override;

    ButtonLook look() const { return m_look; }
    void setLook(ButtonLook value);
    // Falls back to ButtonKind::Custom for good once the roles, the modal result or the
    // glyph no longer match the stock kind.
    ButtonKind kind() const;
    void setKind(ButtonKind value);
    const QImage& glyph() const { return m_glyph.glyph(); }
    void setGlyph(const QImage& value);
    void setGlyph(const QPixmap& value);
    int numGlyphs() const { return m_glyph.numGlyphs(); }
    void setNumGlyphs(int value);
    GlyphPlacement glyphPlacement() const { return m_glyphPlacement; }
    void setGlyphPlacement(GlyphPlacement value);
    int margin() const { return m_margin; }
    void setMargin(int value);
    int spacing() const { return m_spacing; }
    void setSpacing(int value);
    int marginH() const { return m_marginH; }
    void setMarginH(int value);
    int marginV() const { return m_marginV; }
    void setMarginV(int value);
    // Held down by the program: drawn pressed while set.
    bool isHeldDown() const { return m_heldDown; }
    void setHeldDown(bool value);
    // The face colour while pressed or held down; an invalid colour means the
    // button face of the palette (the default).
    QColor downColor() const;
    void setDownColor(const QColor& value);

    int modalResult() const { return m_modalResult; }
    void setModalResult(int value);
    bool isDefaultButton() const { return m_defaultButton; }
    void setDefaultButton(bool value);
    bool isCancelButton() const { return m_cancelButton; }
    void setCancelButton(bool value);
    int helpContext() const;
    void setHelpContext(int value);

    // The button Enter would press: it has the focus of its window, or it is
    // the Default button and that focus is not on a push button.
    bool isActive() const;
    const ButtonGlyph& buttonGlyph() const { return m_glyph; }

    QSize sizeHint() const override { return {75, 25}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

    static constexpr const char* helpContextProperty = "HelpContext";

signals:
    void helpRequested(int context);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void nextCheckState() override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    void watchWindow();
    bool canFocus() const { return isVisible() && isEnabled(); }
    QColor sysColor(QPalette::ColorRole role) const;
    GlyphColors glyphColors() const;
    ButtonState drawingState() const;
    void setStockGlyph(const QImage& value);
    void suppressClickThen(std::function<void()> after);

    ButtonGlyph m_glyph;
    // The stock glyph's 2x form, drawn where the screen scales by 2 or more;
    // empty for a glyph set by the program.
    ButtonGlyph m_glyph2x;
    ButtonLook m_look = ButtonLook::Inset;
    mutable ButtonKind m_kind = ButtonKind::Custom;
    GlyphPlacement m_glyphPlacement = GlyphPlacement::Left;
    int m_margin = -1;
    int m_spacing = 4;
    int m_marginH = -4;
    int m_marginV = 0;
    bool m_heldDown = false;
    QColor m_downColor;
    int m_modalResult = 0;
    bool m_defaultButton = false;
    bool m_cancelButton = false;
    bool m_modifiedGlyph = false;
    bool m_active = false;
    QPointer<QWidget> m_watched;
};
