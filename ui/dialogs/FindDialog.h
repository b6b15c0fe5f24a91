// The find dialog: a modeless tool window over the main window that searches
// the note in the editor, or every note in tree order. The other notes are read
// from their files and searched in memory; only a note with a match is shown. It is made once at
// start-up and only hidden and shown, so its history, its check boxes and its
// place last while the program runs.
#pragma once
#include "core/find/NoteSearch.h"

#include <QDialog>
#include <QPointer>
#include <QTextDocument>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class GlyphButton;
class MainWindow;

// The editor's selection stays visible while the editor has no focus (on), or
// takes the platform's look for an unfocused selection again.
void keepSelectionVisible(QPlainTextEdit* edit, bool on);

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(MainWindow* main);

    QLabel* m_findLabel;
    QComboBox* m_searchBox; // the search text; its list is the history, most recent first
    GlyphButton* m_findNextButton;         // "Find Next"
    GlyphButton* m_closeButton;
    QCheckBox* m_caseSensitiveBox;     // "Case sensitive"
    QCheckBox* m_wholeWordsBox;     // "Whole words"
    QCheckBox* m_allFilesBox;     // "Search all files"
    QStatusBar* m_statusBar;

    QString statusText() const;
    // The status of a search that found its text.
    static QString foundStatus();
    // A walk through all notes is handling events between notes.
    bool isSearching() const { return m_walking; }
    void setStatus(const QString& text);

    void findNext();
    void closeDialog();
    // Searches the note in the editor from P to its end; a match is selected.
    bool findInNote(int p, const QString& t, FindOptions options);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void placeAtFirstShow();
    void enterHistory(const QString& t);
    void stopWalk();

    QPointer<MainWindow> m_main;
    QLabel* m_status = nullptr;
    bool m_firstShow = true; // the first showing places the dialog beside the main window
    // An all-notes walk lets events be handled while it reads notes; anything
    // there that would invalidate it (a change to the tree or its selection,
    // another Find Next, the dialog closed) bumps the generation, and the walk
    // ends when it resumes.
    unsigned m_walk = 0;
    bool m_walking = false;
};
