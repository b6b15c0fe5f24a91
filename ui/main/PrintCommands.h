// Printer Setup, Page Setup, Print and Print Preview for the selected note.
#pragma once
#include <QObject>

class QPlainTextEdit;
class QWidget;
class FontChooser;
class NoteSession;
class NoteTree;
struct Options;

class PrintCommands : public QObject {
    Q_OBJECT
public:
    // window is the parent of the dialogs; fonts serves the page setup's Pick Font.
    PrintCommands(QWidget* window, NoteTree* tree, NoteSession* session, QPlainTextEdit* editor, Options& options,
                  FontChooser* fonts);

    void printerSetup();
    void pageSetup();
    // Saves the note first, so what prints is what the editor shows.
    void printNote();
    // The pages the job would print for the editor's text, laid out by the
    // job itself on the chosen printer; nothing is saved. Its Print button
    // runs printNote.
    void printPreview();

private:
    void showNoPrinter();

    QWidget* m_window;
    NoteTree* m_tree;
    NoteSession* m_session;
    QPlainTextEdit* m_editor;
    Options& m_options;
    FontChooser* m_fonts;
};
