// The About box: the program's name, its version, the publisher and a link
// that opens Quillet's home in the user's browser. Made for one showing and
// closed with "OK", Enter or the close box; Esc does nothing, as there is
// nothing to cancel.
#pragma once
#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class TBtn;

class TFAbout : public QDialog {
    Q_OBJECT
public:
    // Address is the link's caption and what the browser is asked to open.
    TFAbout(QWidget* Owner, std::string Address);

    QFrame* Bevel1;
    QLabel* Image1;
    QLabel* Label2; // the program's name
    QLabel* Label3; // "freeware"
    QLabel* Label4; // the version
    QLabel* Label6; // the notice line
    QFrame* Bevel2;
    QLabel* Label1; // the publisher's name, first line
    QLabel* Label5; // and second line
    QLabel* Label7; // the link
    TBtn* Btn1;     // "OK"

    // The window the box centres over when shown, its frame included; not
    // owned. The box is left where that puts it, on the desktop or not.
    QWidget* HostForm = nullptr;

    const std::string& Address() const { return FAddress; }

    void Label7Click();

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void showEvent(QShowEvent* E) override;

private:
    std::string FAddress;
    bool FLinkPressed = false;
};
