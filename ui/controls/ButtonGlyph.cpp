// The shared state image lists and the making of each state image from a
// button's glyph bitmap.
#include "ui/controls/ButtonGlyph.h"

namespace {

// The one cache pointer is handed out by reference, so instance() can fill it and releaseIfEmpty()
// can reset it in place.
std::unique_ptr<GlyphCache>& cacheSlot()
{
    static std::unique_ptr<GlyphCache> cache;
    return cache;
}

bool opaque(QRgb p) { return qAlpha(p) != 0; }
// A fully transparent pixel matches no colour, even with equal RGB bits.
bool sameColor(QRgb p, const QColor& c) { return opaque(p) && (p & 0xFFFFFFu) == (c.rgb() & 0xFFFFFFu); }

} // namespace

// ---- GlyphList -------------------------------------------------------------

int GlyphList::add(const QImage& image)
{
    // The lowest free slot is taken first: with slots used, free, used the image goes to index 1
    // and the count rises from 2 to 3.
    int index = 0;
    while (index < capacity() && m_used[index])
        ++index;
    if (index == capacity()) {
        m_images.push_back(image);
        m_used.push_back(true);
    } else {
        m_images[index] = image;
        m_used[index] = true;
    }
    ++m_count;
    return index;
}

// The slot itself stays, so the indexes other glyphs hold keep naming their own images. A free or
// out-of-range index is ignored, which keeps m_count from dropping twice for one image.
void GlyphList::remove(int index)
{
    if (index < 0 || index >= capacity() || !m_used[index])
        return;
    m_used[index] = false;
    m_images[index] = QImage();
    --m_count;
}

// ---- GlyphCache ------------------------------------------------------------

GlyphList* GlyphCache::getList(int width, int height)
{
    for (const auto& l : m_lists)
        if (l->width() == width && l->height() == height)
            return l.get();
    m_lists.push_back(std::make_unique<GlyphList>(width, height));
    return m_lists.back().get();
}

void GlyphCache::returnList(GlyphList* list)
{
    // A glyph that holds a list has a used slot in it, since createButtonGlyph() adds an image
    // right after fetching the list, so a count of 0 means no other holder. After the erase the
    // caller's pointer dangles and must be dropped.
    if (!list || list->count() != 0)
        return;
    std::erase_if(m_lists, [list](const auto& l) { return l.get() == list; });
}

GlyphCache& GlyphCache::instance()
{
    auto& c = cacheSlot();
    if (!c)
        c = std::make_unique<GlyphCache>();
    return *c;
}

GlyphCache* GlyphCache::current()
{
    return cacheSlot().get();
}

void GlyphCache::releaseIfEmpty()
{
    auto& c = cacheSlot();
    if (c && c->empty())
        c.reset();
}

// ---- ButtonGlyph -----------------------------------------------------------

ButtonGlyph::~ButtonGlyph()
{
    invalidate();
    GlyphCache::releaseIfEmpty();
}

void ButtonGlyph::invalidate()
{
    // Slots are freed before the list is returned, because returnList() keeps a list whose count
    // is not 0.
    for (int& i : m_indexes) {
        if (i != -1 && m_glyphList)
            m_glyphList->remove(i);
        i = -1;
    }
    if (m_glyphList) {
        GlyphCache::instance().returnList(m_glyphList);
        m_glyphList = nullptr;
    }
}

void ButtonGlyph::setGlyph(const QImage& glyph)
{
    invalidate();
    m_original = glyph;
    const int w = glyph.width(), h = glyph.height();
    if (h > 0) {
        if (w > 0)
            m_transparentColor = glyph.pixelColor(0, h - 1);
        // A strip of square images tells its own count.
        if (w % h == 0) {
            // A 36x18 strip counts as 2 images; 90x18 would be 5, more than a glyph can have, and
            // is taken as 1. A width that is no multiple of the height leaves the earlier count in
            // force.
            const int n = w / h;
            setNumGlyphs(n <= 4 ? n : 1);
        }
    }
}

void ButtonGlyph::setNumGlyphs(int value)
{
    if (value > 4)
        value = 4;
    if (value < 1 || value == m_numGlyphs)
        return;
    invalidate();
    m_numGlyphs = value;
}

QImage ButtonGlyph::stateImage(ButtonState state, const GlyphColors& colors)
{
    const int index = createButtonGlyph(state, colors);
    return index < 0 ? QImage() : m_glyphList->image(index);
}

int ButtonGlyph::createButtonGlyph(ButtonState state, const GlyphColors& colors)
{
    // Without its own pressed image a glyph is drawn pressed as it is drawn up.
    if (state == ButtonState::Down && m_numGlyphs < 3)
        state = ButtonState::Up;
    // The colours passed in matter only when an image is made; later calls get the stored one
    // until invalidate().
    if (m_indexes[size_t(state)] != -1)
        return m_indexes[size_t(state)];
    if (isEmpty())
        return -1;

    const int iw = imageWidth(), ih = imageHeight();
    if (!m_glyphList)
        m_glyphList = GlyphCache::instance().getList(iw, ih);
    // A state beyond the count falls back to the first image: with 2 images Disabled uses cell 1
    // and Exclusive cell 0.
    const int cell = int(state) < m_numGlyphs ? int(state) : 0;
    const QImage src = m_original.copy(cell * iw, 0, iw, ih).convertToFormat(QImage::Format_ARGB32);

    QImage img;
    if (state != ButtonState::Disabled) {
        img = src;
    } else if (m_numGlyphs > 1) {
        // The disabled image is drawn in white and grey on the ground: those
        // become the palette's light, shadow and face.
        img = src;
        const QColor white(255, 255, 255), gray(128, 128, 128);
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x) {
                const QRgb p = img.pixel(x, y);
                if (sameColor(p, white))
                    img.setPixel(x, y, colors.highlight.rgb());
                else if (sameColor(p, gray))
                    img.setPixel(x, y, colors.shadow.rgb());
                else if (sameColor(p, m_transparentColor))
                    img.setPixel(x, y, colors.face.rgb());
            }
    } else {
        // Made from the black pixels of the one image: embossed on the face.
        img = QImage(iw, ih, QImage::Format_ARGB32);
        img.fill(colors.face);
        const QColor black(0, 0, 0);
        // Highlights go down first, one pixel right and down, and the shadow pass then covers them
        // where they overlap. With black at (3,3) and (4,4), the highlight at (4,4) is overwritten
        // by shadow.
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x)
                if (sameColor(src.pixel(x, y), black) && x + 1 < iw && y + 1 < ih)
                    img.setPixel(x + 1, y + 1, colors.highlight.rgb());
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x)
                if (sameColor(src.pixel(x, y), black))
                    img.setPixel(x, y, colors.shadow.rgb());
    }

    // The lower-left pixel names the colour that is left out when drawing.
    const QColor transparent = img.pixelColor(0, ih - 1);
    // The colour is read after the recolouring, so a disabled image whose corner became the face
    // colour loses its face pixels here.
    if (transparent.alpha() != 0)
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x)
                if (sameColor(img.pixel(x, y), transparent))
                    img.setPixel(x, y, qRgba(0, 0, 0, 0));

    m_indexes[size_t(state)] = m_glyphList->add(img);
    return m_indexes[size_t(state)];
}
