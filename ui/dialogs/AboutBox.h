// The About box: the program's name, its version, the publisher and a link
// that opens Quillet's home in the user's browser. Made for one showing and
// closed with "OK", Enter or the close box; Esc does nothing, as there is
// nothing to cancel.
#pragma once
#include <QDialog>
#include <string>

class QFrame;
class QLabel;
class GlyphButton;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    // address is the link's caption and what the browser is asked to open.
    AboutBox(QWidget* owner, std::string address);

    QFrame* m_topBevel;
    QLabel* m_icon;
    QLabel* m_productName; // the program's name
    QLabel* m_freewareLabel; // "freeware"
    QLabel* m_versionLabel; // the version
    QLabel* m_noticeLabel; // the notice line
    QFrame* m_bottomBevel;
    QLabel* m_publisherLine1; // the publisher's name, first line
    QLabel* m_publisherLine2; // and second line
    QLabel* m_link; // the link
    GlyphButton* m_okButton;     // "OK"

    // The window the box centres over when shown, its frame included; not
    // owned. The box is left where that puts it, on the desktop or not.
    QWidget* m_host = nullptr;

    const std::string& address() const { return m_address; }

    void openLink();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    std::string m_address;
    bool m_linkPressed = false;
};
