// The find dialog: a modeless tool window over the main window that searches
// the note in the editor, or every note in tree order. It is made once at
// start-up and only hidden and shown, so its history, its check boxes and its
// place last while the program runs.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QTextDocument>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class TBtn;
class TFMain;

// The editor's selection stays visible while the editor has no focus (On), or
// takes the platform's look for an unfocused selection again.
void KeepSelectionVisible(QPlainTextEdit* Edit, bool On);

class TFFind : public QDialog {
    Q_OBJECT
public:
    explicit TFFind(TFMain* Main);

    QLabel* Label1;
    QComboBox* TextBox; // the search text; its list is the history, most recent first
    TBtn* Btn1;         // "Find Next"
    TBtn* BtnClose;
    QCheckBox* CB1;     // "Case sensitive"
    QCheckBox* CB2;     // "Whole words"
    QCheckBox* CB3;     // "Search all files"
    QStatusBar* SB;

    QString StatusText() const;
    void SetStatus(const QString& Text);

    void Btn1Click();
    void BtnCloseClick();
    // Searches the note in the editor from P to its end; a match is selected.
    bool FindInNote(int P, const QString& T, QTextDocument::FindFlags Options);

protected:
    void showEvent(QShowEvent* E) override;
    void hideEvent(QHideEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    void FormCreate();
    void FormShow();
    void EnterHistory(const QString& T);
    void StopWalk();

    QPointer<TFMain> FMain;
    QLabel* FStatus = nullptr;
    bool FirstShow = false;
    // An all-notes walk lets events be handled between notes; anything there
    // that would invalidate it (a change to the tree, another Find Next, the
    // dialog closed) bumps the generation, and the walk ends when it resumes.
    unsigned FWalk = 0;
    bool FWalking = false;
};
