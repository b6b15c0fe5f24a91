// The program's one question box: a question mark, a one-line question and
// the buttons "Yes" and "No". It widens itself for the question, centres itself
// over its host window and stays on the desktop. Its result is 1 for "Yes" and
// 2 for "No", which Esc and the close box also give.
#pragma once
#include <QDialog>

#include <algorithm>

class QLabel;
class TBtn;

// The outer width that shows the whole question (ending 20 pixels before the
// right edge) and never less than three buttons.
inline int MsgOuterWidth(int LabelRight, int BtnWidth)
{
    return std::max(LabelRight + 20, 3 * BtnWidth);
}

class TFMsg : public QDialog {
    Q_OBJECT
public:
    explicit TFMsg(QWidget* Owner);

    // The window the box centres over; not owned. Callers set it to the main window.
    QWidget* HostForm = nullptr;

    QLabel* Image1;
    QLabel* Label1; // the question: callers set its text
    TBtn* Btn2;     // "Yes"
    TBtn* Btn1;     // "No"

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;

private:
    void FormShow();
};
