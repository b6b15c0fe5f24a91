/*
 * Implements a push button that paints its own frame, glyph and caption and can act as the
 * default, cancel, help or close button of its window. Setters store a value and request a
 * repaint; paintEvent combines the values, has LayoutGlyphAndCaption place the parts and asks
 * TButtonGlyph for the image of the current state. TButtonGlyph cuts and recolours these images on
 * demand from one strip, and keeps them in a TGlyphList of matching size from the TGlyphCache the
 * buttons share. Clicks go through nextCheckState, which handles help, closing and modal results
 * before the clicked signal.
 */
#include "controls/NBtn.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QTimer>

#include <cstdlib>
#include <initializer_list>
#include <iterator>

// Resources compiled into a static library are only linked in when something
// refers to them; this must stand outside any namespace.
static void InitGlyphResources()
{
    Q_INIT_RESOURCE(glyphs);
}

namespace {

// What SetKind assigns for one stock kind and what Kind later compares with. KindInfo is indexed
// by TBtnKind, so its rows must keep the order of that enum. A null Resource means the kind has no
// stock image.
struct TKindInfo {
    const char* Caption;
    const char* Resource;
    bool Default;
    bool Cancel;
    int ModalResult;
};

// Modal results: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 All.
constexpr TKindInfo KindInfo[] = {
    {"", nullptr, false, false, 0},                // bkCustom
    {"OK", "NBOK", true, false, 1},                // bkOK
    {"Cancel", "NBCANCEL", false, true, 2},        // bkCancel
    {"&Help", "NBHELP", false, false, 0},          // bkHelp
    {"&Yes", "NBYES", true, false, 6},             // bkYes
    {"&No", "NBNO", false, true, 7},               // bkNo
    {"&Close", "NBCLOSE", false, false, 0},        // bkClose
    {"Abort", "NBABORT", false, false, 3},         // bkAbort
    {"&Retry", "NBRETRY", false, false, 4},        // bkRetry
    {"&Ignore", "NBIGNORE", false, false, 5},      // bkIgnore
    {"&All", "NBALL", false, false, 8},            // bkAll
};

// Loaded once per kind and kept for the whole run.
const QImage& StockGlyph(TBtnKind Kind)
{
    // Static, so the returned reference stays valid. An image that failed to load is still null
    // and is tried again on the next call.
    static std::array<QImage, std::size(KindInfo)> Table;
    QImage& G = Table[Kind];
    if (G.isNull() && KindInfo[Kind].Resource) {
        InitGlyphResources();
        G = QImage(QStringLiteral(":/glyphs/%1.xpm").arg(QLatin1String(KindInfo[Kind].Resource)));
    }
    return G;
}

// Instance, Current and ReleaseIfEmpty all work on this one slot, which can be emptied and filled
// again during a run.
std::unique_ptr<TGlyphCache>& CacheSlot()
{
    static std::unique_ptr<TGlyphCache> Cache;
    return Cache;
}

bool Opaque(QRgb P) { return qAlpha(P) != 0; }
// Compares red, green and blue only. A fully transparent pixel matches no colour, whatever its
// colour bits hold.
bool SameColor(QRgb P, const QColor& C) { return Opaque(P) && (P & 0xFFFFFFu) == (C.rgb() & 0xFFFFFFu); }

// Windows-style line drawing: each segment stops one pixel short of its end
// point, and the next segment starts there. Segments are horizontal or vertical.
void PolyLine(QPainter& P, const QColor& C, std::initializer_list<QPoint> Points)
{
    // Needs at least one point. Going up from (0, 24) to (0, 0), Y0 is 1 and the height 24, so
    // rows 1 to 24 are filled and (0, 0) is left to the next segment. The very last point stays
    // unpainted.
    const QPoint* A = Points.begin();
    for (const QPoint* B = A + 1; B != Points.end(); A = B++) {
        if (A->x() == B->x()) {
            const int Y0 = B->y() > A->y() ? A->y() : B->y() + 1;
            P.fillRect(A->x(), Y0, 1, std::abs(B->y() - A->y()), C);
        } else {
            const int X0 = B->x() > A->x() ? A->x() : B->x() + 1;
            P.fillRect(X0, A->y(), std::abs(B->x() - A->x()), 1, C);
        }
    }
}

// The frame lies inside R: right() and bottom() of a QRect are its last column and row, not one
// past them.
void FrameRect(QPainter& P, const QRect& R, const QColor& C)
{
    P.fillRect(R.left(), R.top(), R.width(), 1, C);
    P.fillRect(R.left(), R.bottom(), R.width(), 1, C);
    P.fillRect(R.left(), R.top(), 1, R.height(), C);
    P.fillRect(R.right(), R.top(), 1, R.height(), C);
}

// The dotted focus rectangle: every other pixel of its edge.
void DrawFocusDots(QPainter& P, const QRect& R, const QColor& C)
{
    // X + Y changes by one with each step along the edge, so the dots keep alternating round the
    // corners. Shifting the rectangle by (1, 1) shifts the pattern with it.
    const auto Dot = [&](int X, int Y) {
        if ((X + Y) % 2 == 0)
            P.fillRect(X, Y, 1, 1, C);
    };
    for (int X = R.left(); X <= R.right(); ++X) {
        Dot(X, R.top());
        Dot(X, R.bottom());
    }
    // The corners were handled with the top and bottom rows, so the sides start one row in and end
    // one row early.
    for (int Y = R.top() + 1; Y < R.bottom(); ++Y) {
        Dot(R.left(), Y);
        Dot(R.right(), Y);
    }
}

} // namespace

// ---- TGlyphList -------------------------------------------------------------

int TGlyphList::Add(const QImage& Image)
{
    // The lowest free slot is reused before the list grows. With slots 0 and 2 in use and 1 free,
    // the new image gets index 1.
    int Index = 0;
    while (Index < Capacity() && FUsed[Index])
        ++Index;
    if (Index == Capacity()) {
        FImages.push_back(Image);
        FUsed.push_back(true);
    } else {
        FImages[Index] = Image;
        FUsed[Index] = true;
    }
    ++FCount;
    return Index;
}

// The slot is only marked free, not removed, because buttons hold on to the indexes of the other
// images. An index that is out of range or already free is ignored, so FCount drops once per
// image.
void TGlyphList::Delete(int Index)
{
    if (Index < 0 || Index >= Capacity() || !FUsed[Index])
        return;
    FUsed[Index] = false;
    FImages[Index] = QImage();
    --FCount;
}

// ---- TGlyphCache ------------------------------------------------------------

TGlyphList* TGlyphCache::GetList(int Width, int Height)
{
    for (const auto& L : FLists)
        if (L->Width() == Width && L->Height() == Height)
            return L.get();
    // Each list is owned through a unique_ptr, so pointers handed out earlier stay valid when
    // further lists are added.
    FLists.push_back(std::make_unique<TGlyphList>(Width, Height));
    return FLists.back().get();
}

void TGlyphCache::ReturnList(TGlyphList* List)
{
    // Buttons with glyphs of equal size share a list, so it stays until the last image in it is
    // deleted. After the erase the caller's pointer is dangling and must be dropped, as Invalidate
    // does.
    if (!List || List->Count() != 0)
        return;
    std::erase_if(FLists, [List](const auto& L) { return L.get() == List; });
}

TGlyphCache& TGlyphCache::Instance()
{
    auto& C = CacheSlot();
    if (!C)
        C = std::make_unique<TGlyphCache>();
    return *C;
}

// Unlike Instance, this does not create a cache; it returns null when there is none.
TGlyphCache* TGlyphCache::Current()
{
    return CacheSlot().get();
}

void TGlyphCache::ReleaseIfEmpty()
{
    auto& C = CacheSlot();
    if (C && C->Empty())
        C.reset();
}

// ---- TButtonGlyph -----------------------------------------------------------

TButtonGlyph::~TButtonGlyph()
{
    // The list has to go back first, or the cache would still hold it when ReleaseIfEmpty looks.
    Invalidate();
    TGlyphCache::ReleaseIfEmpty();
}

// Frees the images built so far and gives up the list. It must run before the strip or the cell
// count changes, since the stored images were cut from the old ones; StateImage builds new ones
// when next asked.
void TButtonGlyph::Invalidate()
{
    for (int& I : FIndexes) {
        if (I != -1 && FGlyphList)
            FGlyphList->Delete(I);
        I = -1;
    }
    if (FGlyphList) {
        TGlyphCache::Instance().ReturnList(FGlyphList);
        FGlyphList = nullptr;
    }
}

void TButtonGlyph::SetGlyph(const QImage& Glyph)
{
    Invalidate();
    FOriginal = Glyph;
    const int W = Glyph.width(), H = Glyph.height();
    if (H > 0) {
        if (W > 0)
            FTransparentColor = Glyph.pixelColor(0, H - 1);
        // A strip of square images tells its own count.
        if (W % H == 0) {
            // A 64 by 16 strip gives 4 cells, while 80 by 16 gives 5, which is over the limit and
            // is taken as one image. If the width is no multiple of the height, the current count
            // is kept.
            const int N = W / H;
            SetNumGlyphs(N <= 4 ? N : 1);
        }
    }
}

void TButtonGlyph::SetNumGlyphs(int Value)
{
    // Too large a count is cut to 4, but one below 1 is ignored and leaves the old count.
    if (Value > 4)
        Value = 4;
    if (Value < 1 || Value == FNumGlyphs)
        return;
    Invalidate();
    FNumGlyphs = Value;
}

// Returns a null image for an empty glyph. An index of 0 or more implies that FGlyphList is set,
// since both are reset together in Invalidate.
QImage TButtonGlyph::StateImage(TButtonState State, const TGlyphColors& Colors)
{
    const int Index = CreateButtonGlyph(State, Colors);
    return Index < 0 ? QImage() : FGlyphList->Image(Index);
}

int TButtonGlyph::CreateButtonGlyph(TButtonState State, const TGlyphColors& Colors)
{
    // Without its own pressed image a glyph is drawn pressed as it is drawn up.
    if (State == bsDown && FNumGlyphs < 3)
        State = bsUp;
    // Each state is built once and then reused until Invalidate sets its index back to -1.
    if (FIndexes[State] != -1)
        return FIndexes[State];
    if (IsEmpty())
        return -1;

    const int IW = ImageWidth(), IH = ImageHeight();
    if (!FGlyphList)
        FGlyphList = TGlyphCache::Instance().GetList(IW, IH);
    // A state for which the strip has no cell is made from the first one.
    const int Cell = State < FNumGlyphs ? State : 0;
    // The conversion matters for the pixel work below: in an image with a colour table setPixel
    // expects an index rather than a colour, and the transparent pixels need an alpha channel.
    const QImage Src = FOriginal.copy(Cell * IW, 0, IW, IH).convertToFormat(QImage::Format_ARGB32);

    QImage Img;
    if (State != bsDisabled) {
        Img = Src;
    } else if (FNumGlyphs > 1) {
        // The disabled image is drawn in white and grey on the ground: those
        // become the palette's light, shadow and face.
        Img = Src;
        // Each pixel is read once before it is replaced, so a new palette colour is not matched
        // again. White and grey are tested first and win if the transparent colour equals one of
        // them.
        const QColor White(255, 255, 255), Gray(128, 128, 128);
        for (int Y = 0; Y < IH; ++Y)
            for (int X = 0; X < IW; ++X) {
                const QRgb P = Img.pixel(X, Y);
                if (SameColor(P, White))
                    Img.setPixel(X, Y, Colors.Highlight.rgb());
                else if (SameColor(P, Gray))
                    Img.setPixel(X, Y, Colors.Shadow.rgb());
                else if (SameColor(P, FTransparentColor))
                    Img.setPixel(X, Y, Colors.Face.rgb());
            }
    } else {
        // Made from the black pixels of the one image: embossed on the face.
        Img = QImage(IW, IH, QImage::Format_ARGB32);
        Img.fill(Colors.Face);
        const QColor Black(0, 0, 0);
        // The highlight goes down first, one pixel right and below, and the shadow pass then
        // covers it. A black pixel at (3, 5) lights (4, 6), but if (4, 6) is black too it ends up
        // in shadow. The bounds test drops highlights that would fall outside the image.
        for (int Y = 0; Y < IH; ++Y)
            for (int X = 0; X < IW; ++X)
                if (SameColor(Src.pixel(X, Y), Black) && X + 1 < IW && Y + 1 < IH)
                    Img.setPixel(X + 1, Y + 1, Colors.Highlight.rgb());
        for (int Y = 0; Y < IH; ++Y)
            for (int X = 0; X < IW; ++X)
                if (SameColor(Src.pixel(X, Y), Black))
                    Img.setPixel(X, Y, Colors.Shadow.rgb());
    }

    // The lower-left pixel names the colour that is left out when drawing.
    const QColor Transparent = Img.pixelColor(0, IH - 1);
    // Read after recolouring, so in a disabled image it is the replaced colour that is cleared,
    // the face for instance. If the corner pixel is already transparent, no colour is removed.
    if (Transparent.alpha() != 0)
        for (int Y = 0; Y < IH; ++Y)
            for (int X = 0; X < IW; ++X)
                if (SameColor(Img.pixel(X, Y), Transparent))
                    Img.setPixel(X, Y, qRgba(0, 0, 0, 0));

    FIndexes[State] = FGlyphList->Add(Img);
    return FIndexes[State];
}

// ---- TBtn -------------------------------------------------------------------

TBtn::TBtn(QWidget* Parent) : QPushButton(Parent)
{
    // Every pixel is painted in paintEvent, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Enter is handled through FDefault and the window's event filter, so Qt's own auto-default,
    // which buttons in a dialog get, is turned off.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    resize(75, 25);
    // Whether a default button looks active depends on which other widget has the focus, and this
    // button gets no focus event of its own for that.
    connect(qApp, &QApplication::focusChanged, this, &TBtn::FocusChanged);
}

TBtn::~TBtn()
{
    // A focused button loses its focus in QWidget's destructor, which reports
    // the change after this part of the object is gone.
    disconnect(qApp, &QApplication::focusChanged, this, &TBtn::FocusChanged);
    if (FWatched)
        FWatched->removeEventFilter(this);
}

void TBtn::SetStyle(TButtonStyle Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        update();
    }
}

// Reading the kind may change it: once a compared property differs from the table, FKind becomes
// bkCustom and stays so even if the property is set back. A bkOK button whose modal result is set
// to 5 reads as bkCustom. The caption is not compared, so it can be changed freely.
TBtnKind TBtn::Kind() const
{
    if (FKind != bkCustom) {
        const TKindInfo& I = KindInfo[FKind];
        if (FDefault != I.Default || FCancel != I.Cancel || FModalResult != I.ModalResult || FModifiedGlyph)
            FKind = bkCustom;
    }
    return FKind;
}

void TBtn::SetKind(TBtnKind Value)
{
    // Compared with what Kind reads, so a stock kind that has fallen back can
    // be set again.
    if (Value == Kind())
        return;
    if (Value != bkCustom) {
        const TKindInfo& I = KindInfo[Value];
        SetDefault(I.Default);
        SetCancel(I.Cancel);
        setText(QString::fromLatin1(I.Caption));
        SetModalResult(I.ModalResult);
        // Goes straight to FGlyph, because the button's own SetGlyph would mark the glyph as
        // modified and make Kind fall back.
        FGlyph.SetGlyph(StockGlyph(Value));
        // Must follow SetGlyph, which may have chosen another count from the shape of the strip.
        FGlyph.SetNumGlyphs(2);
        FModifiedGlyph = false;
    }
    FKind = Value;
    update();
}

void TBtn::SetGlyph(const QImage& Value)
{
    FGlyph.SetGlyph(Value);
    FModifiedGlyph = true;
    update();
}

void TBtn::SetGlyph(const QPixmap& Value)
{
    SetGlyph(Value.toImage());
}

void TBtn::SetNumGlyphs(int Value)
{
    FGlyph.SetNumGlyphs(Value);
    update();
}

void TBtn::SetLayout(TButtonLayout Value)
{
    if (Value != FLayout) {
        FLayout = Value;
        update();
    }
}

void TBtn::SetMargin(int Value)
{
    // Values below -1 are ignored and the old margin stays.
    if (Value != FMargin && Value >= -1) {
        FMargin = Value;
        update();
    }
}

void TBtn::SetSpacing(int Value)
{
    if (Value != FSpacing) {
        FSpacing = Value;
        update();
    }
}

void TBtn::SetMarginH(int Value)
{
    if (Value != FMarginH) {
        FMarginH = Value;
        update();
    }
}

void TBtn::SetMarginV(int Value)
{
    if (Value != FMarginV) {
        FMarginV = Value;
        update();
    }
}

void TBtn::SetDown(bool Value)
{
    if (Value != FDown) {
        FDown = Value;
        update();
    }
}

QColor TBtn::DownColor() const
{
    // An invalid colour stands for no choice, and the pressed face then has the normal button
    // colour.
    return FDownColor.isValid() ? FDownColor : SysColor(QPalette::Button);
}

void TBtn::SetDownColor(const QColor& Value)
{
    if (Value != FDownColor) {
        FDownColor = Value;
        update();
    }
}

void TBtn::SetModalResult(int Value)
{
    FModalResult = Value;
}

void TBtn::SetDefault(bool Value)
{
    if (Value != FDefault) {
        FDefault = Value;
        WatchWindow();
        // The arguments are not used; the call re-evaluates IsActive, which depends on FDefault,
        // and repaints if the answer changed.
        FocusChanged(nullptr, nullptr);
    }
}

void TBtn::SetCancel(bool Value)
{
    if (Value != FCancel) {
        FCancel = Value;
        WatchWindow();
    }
}

int TBtn::HelpContext() const
{
    // Kept as a dynamic property so that nextCheckState can read it from any parent widget, not
    // just from a TBtn. An unset property reads as 0, meaning no context.
    return property(HelpContextProperty).toInt();
}

void TBtn::SetHelpContext(int Value)
{
    setProperty(HelpContextProperty, Value);
}

bool TBtn::IsActive() const
{
    const QWidget* Focus = window()->focusWidget();
    if (Focus == this)
        return true;
    // A default button gives up its active look while another push button has the focus, as Enter
    // then belongs to that one. With no focus widget the cast yields null and the default button
    // is active.
    return FDefault && !qobject_cast<const QPushButton*>(Focus);
}

void TBtn::FocusChanged(QWidget*, QWidget*)
{
    const bool Active = IsActive();
    if (Active != FActive) {
        FActive = Active;
        update();
    }
}

// Keeps the event filter on the current window, and only while the button is default or cancel. As
// window() can change with a new parent, event calls this again on ParentChange and Show; a button
// that is its own window watches nothing.
void TBtn::WatchWindow()
{
    QWidget* Want = (FDefault || FCancel) && window() != this ? window() : nullptr;
    if (FWatched == Want)
        return;
    if (FWatched)
        FWatched->removeEventFilter(this);
    FWatched = Want;
    if (Want)
        Want->installEventFilter(this);
}

QColor TBtn::SysColor(QPalette::ColorRole Role) const
{
    // System colours do not change with the window's activation or the
    // button's enabled state.
    return palette().color(QPalette::Active, Role);
}

TGlyphColors TBtn::GlyphColors() const
{
    return {SysColor(QPalette::Button), SysColor(QPalette::Light), SysColor(QPalette::Dark)};
}

TButtonState TBtn::DrawingState() const
{
    // Disabled is tested first, so a disabled button gets its disabled glyph and caption even
    // while FDown is set.
    if (!isEnabled())
        return bsDisabled;
    return isDown() || FDown ? bsDown : bsUp;
}

bool TBtn::event(QEvent* E)
{
    if (E->type() == QEvent::ParentChange || E->type() == QEvent::Show)
        WatchWindow();
    // The result is dropped on purpose: the call leaves the image in FGlyph, ready for the first
    // paint.
    if (E->type() == QEvent::Show && !FGlyph.IsEmpty())
        FGlyph.StateImage(isEnabled() ? bsUp : bsDisabled, GlyphColors());
    return QPushButton::event(E);
}

bool TBtn::eventFilter(QObject* Watched, QEvent* E)
{
    // Only keys the focused control let pass reach the window.
    if (Watched == FWatched && E->type() == QEvent::KeyPress) {
        const auto* K = static_cast<QKeyEvent*>(E);
        // The keypad modifier is not in this mask, so Enter on the numeric keypad works as well.
        if (K->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (K->key() == Qt::Key_Escape && FCancel && CanFocus()) {
            click();
            // Returning true ends the key press here, so a dialog does not also react to Esc by
            // rejecting itself.
            return true;
        }
        if ((K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) && FDefault && CanFocus()
            && !qobject_cast<QPushButton*>(window()->focusWidget())) {
            click();
            return true;
        }
    }
    return QPushButton::eventFilter(Watched, E);
}

void TBtn::keyPressEvent(QKeyEvent* E)
{
    if (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) {
        // Enter with a modifier is passed on to the parent; eventFilter lets such keys through as
        // well.
        if (E->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
            E->ignore();
        } else {
            click();
            E->accept();
        }
        return;
    }
    QPushButton::keyPressEvent(E);
}

void TBtn::SuppressClickThen(std::function<void()> After)
{
    // Called from within QAbstractButton's click, just before it emits
    // released() and clicked(): those are held back, and After runs once the
    // click has been handled.
    const bool WasBlocked = blockSignals(true);
    // The zero timer fires once control is back in the event loop. With this as its context, it is
    // dropped if the button is destroyed first. Signals are restored before After runs, since
    // After may emit helpRequested.
    QTimer::singleShot(0, this, [this, WasBlocked, After = std::move(After)] {
        blockSignals(WasBlocked);
        After();
    });
}

void TBtn::nextCheckState()
{
    // Every click (mouse, Space, Enter, Esc, access key, click()) passes here
    // before the clicked signal.
    QPushButton::nextCheckState();
    if (FKind == bkHelp) {
        // The search starts at the button and goes outwards, so the nearest nonzero context wins.
        // If none is found, the click goes on as an ordinary one.
        for (const QWidget* W = this; W; W = W->parentWidget()) {
            if (const int Context = W->property(HelpContextProperty).toInt()) {
                SuppressClickThen([this, Context] { emit helpRequested(Context); });
                return;
            }
        }
    } else if (FKind == bkClose) {
        if (QWidget* Form = window(); Form != this) {
            // The window may be destroyed before the timer fires, hence the QPointer.
            SuppressClickThen([Form = QPointer<QWidget>(Form)] {
                if (Form)
                    Form->close();
            });
            return;
        }
    }
    if (FModalResult != 0)
        if (auto* Dlg = qobject_cast<QDialog*>(window()))
            Dlg->done(FModalResult);
}

void TBtn::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    const int W = width(), H = height();
    const bool Pressed = isDown() || FDown;
    const bool Focused = hasFocus();
    const bool Active = IsActive();
    const TButtonState State = DrawingState();
    const QColor Face = SysColor(QPalette::Button);
    const QColor Shadow = SysColor(QPalette::Dark);
    const QColor Light = SysColor(QPalette::Light);

    QRect R = rect();
    if (FStyle == bsInset) {
        // A black-outlined face, raised when up and sunken when pressed, in a
        // sunken one-pixel ring.
        P.fillRect(1, 1, W - 2, H - 2, Qt::black);
        // At 75 by 25 the black fill covers columns 1 to 73 and the face 2 to 72, which leaves a
        // black outline one pixel wide. The outermost ring is drawn by the lines that follow.
        P.fillRect(2, 2, W - 4, H - 4, Pressed ? DownColor() : Face);
        PolyLine(P, Shadow, {{0, H - 1}, {0, 0}, {W, 0}});
        if (Pressed)
            PolyLine(P, Shadow, {{2, H - 3}, {2, 2}, {W - 2, 2}});
        else
            PolyLine(P, Shadow, {{2, H - 3}, {W - 3, H - 3}, {W - 3, 1}});
        PolyLine(P, Light, {{1, H - 1}, {W - 1, H - 1}, {W - 1, 0}});
        if (!Pressed)
            PolyLine(P, Light, {{2, H - 4}, {2, 2}, {W - 3, 2}});
        // Moves glyph and caption with the face when it is pressed.
        if (Pressed)
            R.translate(1, 1);
    } else {
        P.fillRect(R, Face);
        if (Active || Focused) {
            FrameRect(P, R, SysColor(QPalette::Shadow));
            R.adjust(1, 1, -1, -1);
        }
        if (Pressed) {
            FrameRect(P, R, Shadow);
            R.adjust(1, 1, -1, -1);
        } else {
            QStyleOptionButton O;
            O.initFrom(this);
            O.rect = R;
            // The style gets no focus state because the focus dots are drawn at the end of this
            // method.
            O.state &= ~QStyle::State_HasFocus;
            O.state |= QStyle::State_Raised;
            O.features = QStyleOptionButton::None;
            style()->drawControl(QStyle::CE_PushButtonBevel, &O, &P, this);
            R = style()->subElementRect(QStyle::SE_PushButtonContents, &O, this);
        }
        // Replaces the area found above, so an active button places its contents in the same
        // rectangle whether up or pressed.
        if (Active)
            R = rect().adjusted(1, 1, -1, -1);
    }
    // Only the left and top edges move, so the margins also shrink the area: 73 pixels of width
    // with an FMarginH of 5 leave 68.
    R.setLeft(R.left() + FMarginH);
    R.setTop(R.top() + FMarginV);

    const QString Caption = text();
    TBtnLayoutIn In;
    In.CW = R.width();
    In.CH = R.height();
    if (!FGlyph.IsEmpty()) {
        In.GW = FGlyph.ImageWidth();
        In.GH = FGlyph.ImageHeight();
    }
    if (!Caption.isEmpty()) {
        // Measured with the same mnemonic flag as the drawing, so the ampersand of an access key
        // takes up no width.
        const QSize TS = fontMetrics().size(Qt::TextShowMnemonic, Caption);
        In.TW = TS.width();
        In.TH = TS.height();
    }
    In.Layout = FLayout;
    In.Margin = FMargin;
    In.Spacing = FSpacing;
    const TBtnLayoutOut Out = LayoutGlyphAndCaption(In);

    // The layout works from the corner of R, so its offsets are added to R here and for the text.
    if (!FGlyph.IsEmpty())
        P.drawImage(R.left() + Out.GlyphX, R.top() + Out.GlyphY, FGlyph.StateImage(State, GlyphColors()));

    if (!Caption.isEmpty()) {
        const QRect TextRect(R.left() + Out.TextX, R.top() + Out.TextY, In.TW, In.TH);
        const int Flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        // A disabled caption is embossed: a light copy one pixel right and down, then the
        // shadow-coloured text over it. The style is told the text is enabled, so that it draws
        // with the pen set here and adds no disabled effect of its own.
        if (State == bsDisabled) {
            P.setPen(Light);
            style()->drawItemText(&P, TextRect.translated(1, 1), Flags, palette(), true, Caption);
            P.setPen(Shadow);
        } else {
            P.setPen(SysColor(QPalette::ButtonText));
        }
        style()->drawItemText(&P, TextRect, Flags, palette(), true, Caption);
    }

    if (Active && Focused) {
        QRect F = rect().adjusted(4, 4, -4, -4);
        // Keeps the dots in step with the contents, which moved by the same pixel.
        if (FStyle == bsInset && Pressed)
            F.translate(1, 1);
        DrawFocusDots(P, F, SysColor(QPalette::ButtonText));
    }
}
