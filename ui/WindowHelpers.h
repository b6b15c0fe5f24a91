// Small window helpers shared by every form: the desktop, centring a dialog
// over its owner, keeping it on the desktop, the dialog font and the one error
// box of the program.
#pragma once
#include "core/storage/OptionsFile.h"

#include <QFont>
#include <QIcon>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QEvent;
class QWidget;

// The caption of the program's windows and of its error box.
inline const char* const appTitle = "Quillet";

// The virtual desktop (all screens).
DesktopRect virtualDesktop();

// The frame the window manager puts around w. The window manager frames a
// window only once it is shown, so until then the frame it last gave a
// window of the same kind (a dialog fixed in size, or one that is not)
// stands for it, or before any the frame of the window that w belongs to
// (its owner's window).
QMargins frameMargins(const QWidget* w);
// w's outer bounds, frame included, with the frame as frameMargins gives it.
QRect outerGeometry(const QWidget* w);
// Moves w so that its outer top-left corner is at p.
void moveFrameTo(QWidget* w, const QPoint& p);

// Calls act once the window manager has framed w: at once when its frame is
// known, else as soon as it is (looked for every 20 ms for two seconds; never
// where no window manager frames windows).
void whenFramed(QWidget* w, std::function<void()> act);
// The same, but act also runs where no frame comes: once the event loop runs
// on a platform that never frames windows (offscreen), else once the two
// seconds are over.
void whenFramedOrNever(QWidget* w, std::function<void()> act);

// Calls act once the window system shows w's window: exposed, with its first
// picture handed over (at once when it is already shown). A Wayland
// compositor takes requests such as minimising only for a window it shows.
void whenShown(QWidget* w, std::function<void()> act);

// Places dlg (outer size) centred over owner's outer bounds.
void centreOverOwner(QWidget* dlg, const QWidget* owner);

// Places a window being shown with its outer top-left corner at place(): now,
// with the frame it is expected to get, and again with its own as soon as the
// window manager has framed it, and once more at each look in the second after
// that, should a late step of the framing have moved it.
void placeAsFramed(QWidget* w, std::function<QPoint()> place);
// The same, centred over owner.
void centreOverOwnerAsFramed(QWidget* dlg, const QWidget* owner);

// Moves a window without resizing it so that its outer bounds lie on the desktop.
void keepOnDesktop(QWidget* w);

// Every dialog of the program, ours and Qt's alike, offers only closing (no
// minimising, no maximising), and a modal box and the window it blocks come
// back together. Installed once on the application, before the first window.
void setUpDialogWindows();

// The font of every dialog: "MS Sans Serif", 11 pixels high.
QFont dialogFont();

// A dialog of a fixed client size with the fixed dialog border.
void setFixedDialog(QWidget* dlg, int clientWidth, int clientHeight);

// The dialogs are laid out for their English texts. While a translation is
// in use, a check box, radio button or label of dlg whose text is wider than
// its place grows to fit it, a control it would then run into on its row
// moves along, and dlg widens when its controls no longer fit.
void fitTranslatedTexts(QWidget* dlg);

// The error box, captioned "Quillet".
void showErrorBox(QWidget* parent, const QString& text);

// Closes every open modal window, the innermost first, as if cancelled: at a
// close that may not be refused nobody may be there to answer them.
void closeModalWindows();

// A font from its stored name bytes, size in points and style set, and back.
QFont makeFont(const std::string& name, int32_t pointSize, uint8_t look);
void readFont(const QFont& font, std::string& name, int32_t& pointSize, uint8_t& look);

// The Windows faces the stored settings and dialogs name are drawn with the
// metric-compatible faces Debian installs; "MS Sans Serif" has no alias in
// fontconfig and would fall to a much wider face, cutting dialog captions off.
void installFontSubstitutes();

// The program's icon in every size drawn, so window frames, task switchers and
// the tray each pick a sharp one rather than scaling a single size.
QIcon programIcon();

// The font as the font dialog should show it: a name that is only a
// substitute ("Courier New", "MS Sans Serif") is not in the dialog's list, so
// it opens on the face that really draws the text.
QFont fontForDialog(const QFont& font);

// Whether e is the user's input (keys, the pointer, touch, a drop), or a close
// from the window system (a close box clicked, Alt+F4): what work that keeps
// the program's windows in use while it runs must keep from them. A close the
// program itself makes (a box closing) is neither.
bool isUserInputOrOutsideClose(const QEvent* e);
