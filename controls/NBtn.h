// The push button of every dialog. It paints itself completely: its own inset
// look (a raised face with a black outline in a one-pixel sunken well) or the
// platform's standard look, an optional glyph beside the caption, and ten
// stock kinds that set caption, glyph, roles and modal result at once.
#pragma once
#include "controls/NBtnLayout.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPixmap;

enum TBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// bsInset selects the inset look; the other three all select the standard look.
enum TButtonStyle { bsAutoDetect, bsWin31, bsStandard, bsInset };

// Drawing states; a button itself only ever draws the first three.
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// One list of state images of one size, shared by every button. Freed slots are
// reused by the next image rather than shrinking the list.
class TGlyphList {
public:
    TGlyphList(int Width, int Height) : FWidth(Width), FHeight(Height) {}
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Add(const QImage& Image);
    void Delete(int Index);
    const QImage& Image(int Index) const { return FImages.at(Index); }
    int Count() const { return FCount; }                        // used slots
    int Capacity() const { return static_cast<int>(FUsed.size()); } // used and free slots

private:
    int FWidth, FHeight;
    std::vector<QImage> FImages;
    std::vector<bool> FUsed;
    int FCount = 0;
};

// The state image lists of all buttons, one per image size. It exists while any
// glyph object holds a list or any list is in use.
class TGlyphCache {
public:
    TGlyphList* GetList(int Width, int Height);
    // Gives a list back; a list with no used slot left is removed and freed.
    void ReturnList(TGlyphList* List);
    bool Empty() const { return FLists.empty(); }
    int ListCount() const { return static_cast<int>(FLists.size()); }

    static TGlyphCache& Instance();
    static TGlyphCache* Current(); // nullptr while no cache exists
    static void ReleaseIfEmpty();

private:
    std::vector<std::unique_ptr<TGlyphList>> FLists;
};

// The system colours state images are made with.
struct TGlyphColors {
    QColor Face, Highlight, Shadow;
};

// A button's glyph: its bitmap (1 to 4 state images side by side) and the
// state images made from it, kept in the shared cache.
class TButtonGlyph {
public:
    TButtonGlyph() = default;
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    const QImage& Glyph() const { return FOriginal; }
    void SetGlyph(const QImage& Glyph);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    QColor TransparentColor() const { return FTransparentColor; }
    int ImageWidth() const { return FOriginal.width() / FNumGlyphs; }
    int ImageHeight() const { return FOriginal.height(); }
    bool IsEmpty() const { return ImageWidth() <= 0 || ImageHeight() <= 0; }

    // The image for a drawing state, made on first use; null without a glyph.
    QImage StateImage(TButtonState State, const TGlyphColors& Colors);
    // The slot of a state's image in List(), -1 while it is not made.
    int ImageIndex(TButtonState State) const { return FIndexes[State]; }
    const TGlyphList* List() const { return FGlyphList; }
    // Lets go of the state images (new bitmap, new count, button gone).
    void Invalidate();

private:
    int CreateButtonGlyph(TButtonState State, const TGlyphColors& Colors);

    QImage FOriginal;
    int FNumGlyphs = 1;
    QColor FTransparentColor = QColor(128, 128, 0); // olive
    std::array<int, 4> FIndexes{-1, -1, -1, -1};
    TGlyphList* FGlyphList = nullptr;
};

// Roles and modal result: a click on a button with a non-zero ModalResult ends
// its QDialog with done(ModalResult). Enter presses the focused button; the
// Default button takes Enter only while the focus is on a control that is not a
// push button, and Esc presses the Cancel button. Both keys are caught by an
// event filter the button installs on its window while it holds one of the
// roles, so they reach it only after the focused control has let them pass.
// Qt's own default-button machinery (QPushButton::setDefault, autoDefault) is
// not used: it would move the dialog's first focus to the Default button.
//
// Help: a bkHelp button looks for the first non-zero "HelpContext" property on
// itself and then its parents, and emits helpRequested with it instead of
// clicking; the owner connects that to the help window.
class TBtn : public QPushButton {
    Q_OBJECT
public:
    explicit TBtn(QWidget* Parent = nullptr);
    ~TBtn() override;

    TButtonStyle Style() const { return FStyle; }
    void SetStyle(TButtonStyle Value);
    // Falls back to bkCustom for good once the roles, the modal result or the
    // glyph no longer match the stock kind.
    TBtnKind Kind() const;
    void SetKind(TBtnKind Value);
    const QImage& Glyph() const { return FGlyph.Glyph(); }
    void SetGlyph(const QImage& Value);
    void SetGlyph(const QPixmap& Value);
    int NumGlyphs() const { return FGlyph.NumGlyphs(); }
    void SetNumGlyphs(int Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    int MarginH() const { return FMarginH; }
    void SetMarginH(int Value);
    int MarginV() const { return FMarginV; }
    void SetMarginV(int Value);
    // Held down by the program: drawn pressed while set.
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    // The face colour while pressed or held down; an invalid colour means the
    // button face of the palette (the default).
    QColor DownColor() const;
    void SetDownColor(const QColor& Value);

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value);
    int HelpContext() const;
    void SetHelpContext(int Value);

    // The button Enter would press: it has the focus of its window, or it is
    // the Default button and that focus is not on a push button.
    bool IsActive() const;
    const TButtonGlyph& ButtonGlyph() const { return FGlyph; }

    QSize sizeHint() const override { return {75, 25}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

    static constexpr const char* HelpContextProperty = "HelpContext";

signals:
    void helpRequested(int Context);

protected:
    bool event(QEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void paintEvent(QPaintEvent* E) override;
    void nextCheckState() override;

private:
    void FocusChanged(QWidget* Old, QWidget* Now);
    void WatchWindow();
    bool CanFocus() const { return isVisible() && isEnabled(); }
    QColor SysColor(QPalette::ColorRole Role) const;
    TGlyphColors GlyphColors() const;
    TButtonState DrawingState() const;
    void SetStockGlyph(const QImage& Value);
    void SuppressClickThen(std::function<void()> After);

    TButtonGlyph FGlyph;
    TButtonStyle FStyle = bsInset;
    mutable TBtnKind FKind = bkCustom;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    int FMarginH = -4;
    int FMarginV = 0;
    bool FDown = false;
    QColor FDownColor;
    int FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
    bool FModifiedGlyph = false;
    bool FActive = false;
    QPointer<QWidget> FWatched;
};
