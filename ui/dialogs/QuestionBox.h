// The program's one question box: a question mark, a one-line question and
// the buttons "Yes" and "No". It widens itself for the question, centres itself
// over its host window and stays on the desktop. Its result is 1 for "Yes" and
// 2 for "No", which Esc and the close box also give.
#pragma once
#include <QDialog>

#include <algorithm>

class QLabel;
class GlyphButton;

// The outer width that shows the whole question (ending 20 pixels before the
// right edge) and never less than three buttons.
inline int questionBoxOuterWidth(int labelRight, int btnWidth)
{
    return std::max(labelRight + 20, 3 * btnWidth);
}

class QuestionBox : public QDialog {
    Q_OBJECT
public:
    explicit QuestionBox(QWidget* owner);

    // The window the box centres over; not owned. Callers set it to the main window.
    QWidget* m_host = nullptr;

    QLabel* m_icon;
    QLabel* m_question; // the question: callers set its text
    GlyphButton* m_yesButton;     // "Yes"
    GlyphButton* m_noButton;     // "No"

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fitAndCentre();
};
