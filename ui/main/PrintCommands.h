// Printer Setup, Page Setup and Print for the selected note.
#pragma once
#include <QObject>

class QWidget;
class FontChooser;
class NoteSession;
class NoteTree;
struct Options;

class PrintCommands : public QObject {
    Q_OBJECT
public:
    // window is the parent of the dialogs; fonts serves the page setup's Pick Font.
    PrintCommands(QWidget* window, NoteTree* tree, NoteSession* session, Options& options, FontChooser* fonts);

    void printerSetup();
    void pageSetup();
    // Saves the note first, so what prints is what the editor shows.
    void printNote();

private:
    QWidget* m_window;
    NoteTree* m_tree;
    NoteSession* m_session;
    Options& m_options;
    FontChooser* m_fonts;
};
