#include "ui/main/PrintCommands.h"

#include "core/platform/Encoding.h"
#include "core/print/PrintJob.h"
#include "core/storage/NoteFile.h"
#include "core/storage/OptionsFile.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/PageSetupDialog.h"
#include "ui/dialogs/PrintProgressDialog.h"
#include "ui/main/NoteSession.h"
#include "ui/print/PrinterDevice.h"
#include "ui/WindowHelpers.h"

PrintCommands::PrintCommands(QWidget* window, NoteTree* tree, NoteSession* session, Options& options,
                             FontChooser* fonts)
    : QObject(window), m_window(window), m_tree(tree), m_session(session), m_options(options), m_fonts(fonts)
{
}

void PrintCommands::printerSetup()
{
    choosePrinter(true, m_window);
}

void PrintCommands::pageSetup()
{
    PageSetupDialog dlg(m_window, m_fonts);
    dlg.loadPageSetup(m_options.print);
    centreOverOwner(&dlg, m_window);
    if (dlg.exec() == 1)
        dlg.storePageSetup(m_options.print);
}

void PrintCommands::printNote()
{
    // With an empty tree there is no note to print.
    NoteNode* n = m_tree->selected();
    if (!n)
        return;
    if (!m_session->saveCurrentNote())
        return;
    DialogPrintProgress progress(m_window);
    try {
        printNoteFile(m_session->notePath(n), n->caption(), m_options.print, openPrinterContext(false).get(), progress);
    } catch (const NoteFileError& e) {
        progress.close();
        showErrorBox(m_window, bytesToScreen(e.what()));
    }
}
