#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QFontDatabase>
#include <QFontInfo>

#include "core/platform/Encoding.h"

DesktopRect virtualDesktop()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return {0, 0, 1024, 768};
    const QRect r = s->virtualGeometry();
    return {r.left(), r.top(), r.width(), r.height()};
}

void centreOverOwner(QWidget* dlg, const QWidget* owner)
{
    const QRect o = owner->frameGeometry();
    QSize d = dlg->frameGeometry().size();
    // A window not yet framed by the window manager reports its client size;
    // its frame will be like its owner's.
    if (d == dlg->size() && !(dlg->windowFlags() & Qt::FramelessWindowHint))
        d += o.size() - owner->size();
    dlg->move(centreOver(o.left(), o.width(), d.width()), centreOver(o.top(), o.height(), d.height()));
}

void keepOnDesktop(QWidget* w)
{
    const QRect f = w->frameGeometry();
    int32_t left = f.left(), top = f.top();
    fitWindowToDesktop(left, top, f.width(), f.height(), virtualDesktop());
    w->move(left, top);
}

QFont dialogFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    return f;
}

void setFixedDialog(QWidget* dlg, int clientWidth, int clientHeight)
{
    dlg->setFixedSize(clientWidth, clientHeight);
    dlg->setWindowFlags((dlg->windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint
                         | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
                        & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    dlg->setFont(dialogFont());
}

void showErrorBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(appTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

void closeModalWindows()
{
    // Each one's own event loop ends once control goes back to it.
    for (int i = 0; i < 20; ++i) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
        if (w->isVisible())
            w->hide();
    }
}

QFont makeFont(const std::string& name, int32_t pointSize, uint8_t look)
{
    QFont f(bytesToScreen(name));
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(look & FontStyleBold);
    f.setItalic(look & FontStyleItalic);
    f.setUnderline(look & FontStyleUnderline);
    f.setStrikeOut(look & FontStyleStrikeOut);
    return f;
}

void readFont(const QFont& font, std::string& name, int32_t& pointSize, uint8_t& look)
{
    name = screenToBytes(font.family());
    // A font given in pixels (the design fonts) is stored in points, as the font dialog shows it.
    pointSize = font.pointSize() > 0 ? font.pointSize() : int32_t(QFontInfo(font).pointSize());
    look = uint8_t((font.bold() ? FontStyleBold : 0) | (font.italic() ? FontStyleItalic : 0) | (font.underline() ? FontStyleUnderline : 0)
                    | (font.strikeOut() ? FontStyleStrikeOut : 0));
}

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/quillet%1.xpm").arg(size), QSize(size, size));
    return icon;
}

QFont fontForDialog(const QFont& font)
{
    QFont f = font;
    if (!QFontDatabase::hasFamily(f.family()))
        f.setFamily(QFontInfo(f).family());
    return f;
}
