/*
 * Places windows, builds fonts and shows errors for the program's forms. Placement works on outer
 * bounds: frameGeometry supplies them, CentreOver or FitFormToDesktop computes the corner, and
 * move takes it as the frame's. The face DialogFont names is replaced where it is missing only
 * once InstallFontSubstitutes has run.
 */
#include "ui/WCommon.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QFontDatabase>
#include <QFontInfo>

#include "platform/NEncoding.h"

TDesktopRect VirtualDesktop()
{
    const QScreen* S = QGuiApplication::primaryScreen();
    if (!S)
        return {0, 0, 1024, 768};
    // Left and top can be negative when a screen lies left of or above the primary one.
    const QRect R = S->virtualGeometry();
    return {R.left(), R.top(), R.width(), R.height()};
}

void CentreOverOwner(QWidget* Dlg, const QWidget* Owner)
{
    const QRect O = Owner->frameGeometry();
    // An owner of 800 by 600 framed to 808 by 630 adds 8 and 30 to an unframed dialog.
    QSize D = Dlg->frameGeometry().size();
    // A window not yet framed by the window manager reports its client size;
    // its frame will be like its owner's.
    if (D == Dlg->size() && !(Dlg->windowFlags() & Qt::FramelessWindowHint))
        D += O.size() - Owner->size();
    Dlg->move(CentreOver(O.left(), O.width(), D.width()), CentreOver(O.top(), O.height(), D.height()));
}

void KeepOnDesktop(QWidget* W)
{
    const QRect F = W->frameGeometry();
    int32_t Left = F.left(), Top = F.top();
    // Left and Top are adjusted in place; the size stays as it is.
    FitFormToDesktop(Left, Top, F.width(), F.height(), VirtualDesktop());
    W->move(Left, Top);
}

QFont DialogFont()
{
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPixelSize(11);
    return F;
}

void SetFixedDialog(QWidget* Dlg, int ClientWidth, int ClientHeight)
{
    Dlg->setFixedSize(ClientWidth, ClientHeight);
    // Qt hides a visible widget when its flags change, so call this before showing the dialog.
    Dlg->setWindowFlags((Dlg->windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint
                         | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
                        & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    Dlg->setFont(DialogFont());
}

void ShowErrorBox(QWidget* Parent, const QString& Text)
{
    QMessageBox Box(QMessageBox::Critical, QString::fromLatin1(AppTitle), Text, QMessageBox::Ok, Parent);
    Box.exec();
}

QFont MakeFont(const std::string& Name, int32_t PointSize, uint8_t Style)
{
    QFont F(BytesToScreen(Name));
    // QFont rejects sizes of zero or less; such a value keeps the default size.
    if (PointSize > 0)
        F.setPointSize(PointSize);
    F.setBold(Style & fsBold);
    F.setItalic(Style & fsItalic);
    F.setUnderline(Style & fsUnderline);
    F.setStrikeOut(Style & fsStrikeOut);
    return F;
}

// pointSize() is -1 for a font sized in pixels, so QFontInfo converts it: 11 pixels at 96 dpi give
// 8 points.
void ReadFont(const QFont& Font, std::string& Name, int32_t& PointSize, uint8_t& Style)
{
    Name = ScreenToBytes(Font.family());
    // A font given in pixels (the design fonts) is stored in points, as the font dialog shows it.
    PointSize = Font.pointSize() > 0 ? Font.pointSize() : int32_t(QFontInfo(Font).pointSize());
    Style = uint8_t((Font.bold() ? fsBold : 0) | (Font.italic() ? fsItalic : 0) | (Font.underline() ? fsUnderline : 0)
                    | (Font.strikeOut() ? fsStrikeOut : 0));
}

// Qt turns to a substitute only when the named family is not installed.
void InstallFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QIcon ProgramIcon()
{
    QIcon Icon;
    for (int Size : {16, 32, 48, 64, 128})
        Icon.addFile(QStringLiteral(":/icons/quillet%1.xpm").arg(Size), QSize(Size, Size));
    return Icon;
}

QFont FontForDialog(const QFont& Font)
{
    QFont F = Font;
    // hasFamily ignores substitutes, while QFontInfo names the face actually matched.
    if (!QFontDatabase::hasFamily(F.family()))
        F.setFamily(QFontInfo(F).family());
    return F;
}
