// A button's glyph and the state images made from it: the disabled image
// recoloured or embossed with the system colours, the colour of the lower-left
// pixel left out, and the images kept in lists shared by every glyph of one size.
#pragma once
#include <QColor>
#include <QImage>

#include <array>
#include <memory>
#include <vector>

// Drawing states; a button itself only ever draws the first three.
enum class ButtonState { Up, Disabled, Down, Exclusive };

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
    // The slot of a state's image in list(), -1 while it is not made.
    int imageIndex(ButtonState state) const { return m_indexes[size_t(state)]; }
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
