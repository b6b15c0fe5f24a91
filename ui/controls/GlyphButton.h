// The push button of every dialog. It paints itself completely: its own inset
// look (a raised face with a black outline in a one-pixel sunken well) or the
// platform's standard look, an optional glyph beside the caption, and ten
// stock kinds that set caption, glyph, roles and modal result at once.
#pragma once
#include "core/layout/ButtonLayout.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPixmap;

enum ButtonKind { Custom, Ok, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All };

// ButtonLook::Inset selects the inset look; the other three all select the standard look.
enum ButtonLook { AutoDetect, Win31, Standard, Inset };

// Drawing states; a button itself only ever draws the first three.
enum ButtonState { Up, Disabled, Down, Exclusive };

// One list of state images of one size, shared by every button. Freed slots are
// reused by the next image rather than shrinking the list.
class GlyphList {
public:
    GlyphList(int width, int height) : m_width(width), m_height(height) {}
    int width() const { return m_width; }
    int height() const { return m_height; }
    int add(const QImage& image);
    void remove(int index);
    const QImage& image(int index) const { return m_images.at(index); }
    int count() const { return m_count; }                        // used slots
    int capacity() const { return static_cast<int>(m_used.size()); } // used and free slots

private:
    int m_width, m_height;
    std::vector<QImage> m_images;
    std::vector<bool> m_used;
    int m_count = 0;
};

// The state image lists of all buttons, one per image size. It exists while any
// glyph object holds a list or any list is in use.
class GlyphCache {
public:
    GlyphList* getList(int width, int height);
    // Gives a list back; a list with no used slot left is removed and freed.
    void returnList(GlyphList* list);
    bool empty() const { return m_lists.empty(); }
    int listCount() const { return static_cast<int>(m_lists.size()); }

    static GlyphCache& instance();
    static GlyphCache* current(); // nullptr while no cache exists
    static void releaseIfEmpty();

private:
    std::vector<std::unique_ptr<GlyphList>> m_lists;
};

// The system colours state images are made with.
struct GlyphColors {
    QColor face, highlight, shadow;
};

// A button's glyph: its bitmap (1 to 4 state images side by side) and the
// state images made from it, kept in the shared cache.
class ButtonGlyph {
public:
    ButtonGlyph() = default;
    ~ButtonGlyph();
    ButtonGlyph(const ButtonGlyph&) = delete;
    ButtonGlyph& operator=(const ButtonGlyph&) = delete;

    const QImage& glyph() const { return m_original; }
    void setGlyph(const QImage& glyph);
    int numGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int value);
    QColor transparentColor() const { return m_transparentColor; }
    int imageWidth() const { return m_original.width() / m_numGlyphs; }
    int imageHeight() const { return m_original.height(); }
    bool isEmpty() const { return imageWidth() <= 0 || imageHeight() <= 0; }

    // The image for a drawing state, made on first use; null without a glyph.
    QImage stateImage(ButtonState state, const GlyphColors& colors);
    // The slot of a state's image in List(), -1 while it is not made.
    int imageIndex(ButtonState state) const { return m_indexes[state]; }
    const GlyphList* list() const { return m_glyphList; }
    // Lets go of the state images (new bitmap, new count, button gone).
    void invalidate();

private:
    int createButtonGlyph(ButtonState state, const GlyphColors& colors);

    QImage m_original;
    int m_numGlyphs = 1;
    QColor m_transparentColor = QColor(128, 128, 0); // olive
    std::array<int, 4> m_indexes{-1, -1, -1, -1};
    GlyphList* m_glyphList = nullptr;
};

// Roles and modal result: a click on a button with a non-zero modalResult ends
// its QDialog with done(modalResult). Enter presses the focused button; the
// Default button takes Enter only while the focus is on a control that is not a
// push button, and Esc presses the Cancel button. Both keys are caught by an
// event filter the button installs on its window while it holds one of the
// roles, so they reach it only after the focused control has let them pass.
// Qt's own default-button machinery (QPushButton::setDefault, autoDefault) is
// not used: it would move the dialog's first focus to the Default button.
//
// Help: a ButtonKind::Help button looks for the first non-zero "helpContext" property on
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
    GlyphPlacement layout() const { return m_glyphPlacement; }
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
