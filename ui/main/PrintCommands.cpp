#include "ui/main/PrintCommands.h"

#include "core/platform/Encoding.h"
#include "core/print/PrintJob.h"
#include "core/storage/NoteFile.h"
#include "core/storage/OptionsFile.h"
#include "ui/controls/NoteEditor.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/PageSetupDialog.h"
#include "ui/dialogs/PrintProgressDialog.h"
#include "ui/main/NoteSession.h"
#include "ui/print/PrinterDevice.h"
#include "ui/WindowHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>

PrintCommands::PrintCommands(QWidget* window, NoteTree* tree, NoteSession* session, QPlainTextEdit* editor,
                             Options& options, FontChooser* fonts)
    : QObject(window), m_window(window), m_tree(tree), m_session(session), m_editor(editor), m_options(options),
      m_fonts(fonts)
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
    centreOverOwnerAsFramed(&dlg, m_window);
    if (dlg.exec() == 1)
        dlg.storePageSetup(m_options.print);
}

void PrintCommands::showNoPrinter()
{
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(appTitle),
                    tr("No printer is installed.\n\nTo print to a PDF file, choose \"Print to File (PDF)\" in "
                       "Printer Setup..."),
                    QMessageBox::Ok, m_window);
    box.exec();
}

void PrintCommands::printNote()
{
    // With an empty tree there is no note to print.
    NoteNode* n = m_tree->selected();
    if (!n)
        return;
    std::unique_ptr<PrintDevice> device = openPrinterContext(false);
    if (!device) {
        showNoPrinter();
        return;
    }
    if (!m_session->saveCurrentNote())
        return;
    DialogPrintProgress progress(m_window);
    try {
        if (printNoteFile(m_session->notePath(n), n->caption(), m_options.print, device.get(), progress)
            == PrintOutcome::Failed) {
            progress.close();
            showErrorBox(m_window, device->errorString());
        }
    } catch (const NoteFileError& e) {
        progress.close();
        showErrorBox(m_window, bytesToScreen(e.what()));
    }
}

void PrintCommands::printPreview()
{
    NoteNode* n = m_tree->selected();
    if (!n)
        return;
    std::unique_ptr<QPrinter> printer = openChosenPrinter();
    if (!printer) {
        showNoPrinter();
        return;
    }
    // The editor's text is what Print would save and then print; a preview
    // writes nothing, so it is taken from the editor, split as the job splits.
    m_session->deliverPendingLoad();
    const std::vector<QString> lines = splitPrintLines(noteText(m_editor->document()));
    const std::string caption = n->caption();

    QPrintPreviewDialog dlg(printer.get(), m_window);
    dlg.setObjectName(QStringLiteral("printPreviewDialog"));
    dlg.setWindowTitle(tr("Quillet - Print Preview"));
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* target) {
        PrinterDevice device(*target);
        NoPrintProgress none;
        printLines(lines, caption, m_options.print, &device, none);
    });
    bool printAfter = false;
    // Qt's own actions are told by their texts, in the language Qt speaks
    // (Qt's translation, not the program's: the names are not literals here).
    const char* const qtContext = "QPrintPreviewDialog";
    const char* const qtPrint = "Print";
    const char* const qtPageSetup = "Page setup";
    const QString printText = QCoreApplication::translate(qtContext, qtPrint);
    const QString pageSetupText = QCoreApplication::translate(qtContext, qtPageSetup);
    for (QAction* a : dlg.findChildren<QAction*>()) {
        const QString text = a->text();
        if (text == printText) {
            // The ordinary job, with its progress window, after the preview has closed.
            a->setObjectName(QStringLiteral("previewPrintAction"));
            disconnect(a, &QAction::triggered, &dlg, nullptr);
            connect(a, &QAction::triggered, &dlg, [&] {
                printAfter = true;
                dlg.accept();
            });
        } else if (text == pageSetupText) {
            // Paper and margins come from Printer Setup and Page Setup.
            a->setVisible(false);
        }
    }
    dlg.exec();
    if (printAfter)
        printNote();
}
