// Small window helpers shared by every form: the desktop, centring a dialog
// over its owner, keeping it on the desktop, the dialog font and the one error
// box of the program.
#pragma once
#include "storage/NOptions.h"

#include <QFont>
#include <QIcon>
#include <QString>

class QWidget;

// The caption of the program's windows and of its error box.
inline const char* const AppTitle = "Quillet";

// The virtual desktop (all screens).
TDesktopRect VirtualDesktop();

// Places Dlg (outer size) centred over Owner's outer bounds.
void CentreOverOwner(QWidget* Dlg, const QWidget* Owner);

// Moves a window without resizing it so that its outer bounds lie on the desktop.
void KeepOnDesktop(QWidget* W);

// The font of every dialog: "MS Sans Serif", 11 pixels high.
QFont DialogFont();

// A dialog of a fixed client size with the fixed dialog border.
void SetFixedDialog(QWidget* Dlg, int ClientWidth, int ClientHeight);

// The error box, captioned "Quillet".
void ShowErrorBox(QWidget* Parent, const QString& Text);

// A font from its stored name bytes, size in points and style set, and back.
QFont MakeFont(const std::string& Name, int32_t PointSize, uint8_t Style);
void ReadFont(const QFont& Font, std::string& Name, int32_t& PointSize, uint8_t& Style);

// The Windows faces the stored settings and dialogs name are drawn with the
// metric-compatible faces Debian installs; "MS Sans Serif" has no alias in
// fontconfig and would fall to a much wider face, cutting dialog captions off.
void InstallFontSubstitutes();

// The program's icon in every size drawn, so window frames, task switchers and
// the tray each pick a sharp one rather than scaling a single size.
QIcon ProgramIcon();

// The font as the font dialog should show it: a name that is only a
// substitute ("Courier New", "MS Sans Serif") is not in the dialog's list, so
// it opens on the face that really draws the text.
QFont FontForDialog(const QFont& Font);
