// Quillet in German: the translation is found for a German locale and none
// for English or C, every window, message and Qt's own print dialogs speak
// German while it is in use, the German texts fit their dialogs, and the help
// file follows the language.
#include "support/TempDir.h"
#include "support/UiHelpers.h"

#include "core/platform/Encoding.h"
#include "core/print/MarginText.h"
#include "core/storage/DataLocations.h"
#include "core/storage/NoteFile.h"
#include "core/storage/OptionsFile.h"
#include "core/storage/TreeFile.h"
#include "ui/controls/GlyphButton.h"
#include "ui/controls/NoteTree.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/DateFormatDialog.h"
#include "ui/dialogs/FindDialog.h"
#include "ui/dialogs/HelpWindow.h"
#include "ui/dialogs/PageSetupDialog.h"
#include "ui/dialogs/PrintProgressDialog.h"
#include "ui/main/EditorCommands.h"
#include "ui/main/FontChooser.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PrintCommands.h"
#include "ui/main/TreeCommands.h"
#include "ui/print/PrinterDevice.h"
#include "ui/Translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

// Climbs two levels from this source file's own path, tests/ui, to reach resources beside tests.
// lexically_normal() folds the ".." parts purely as text, so the shipped help files are read from
// the source tree, which has to be present where the tests run.
std::string resourceFile(const char* name)
{
    return (std::filesystem::path(__FILE__).parent_path() / "../../resources" / name).lexically_normal().string();
}

TEST(Language, TheTranslationFollowsTheLocaleAndEnglishAndCHaveNone)
{
    // The three German rows differ only in country and all expect plain "de": the language
    // decides, not the region. fr_FR stands for a language the program has no translation for.
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {{"de_DE", "de"}, {"de_AT", "de"}, {"de_CH", "de"}, {"en_US", ""}, {"en_GB", ""}, {"C", ""}, {"fr_FR", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(installTranslations(QLocale(QString::fromLatin1(c.locale))), QString::fromLatin1(c.language));
        // The first character of the expected language serves as the flag. For de_AT it is 'd', so
        // a translation must be installed and Qt's "Next page" must come back changed.
        EXPECT_EQ(translationInstalled(), *c.language != '\0');
        // Qt's own texts come along with the program's, never alone.
        EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Next page") != QLatin1String("Next page"),
                  *c.language != '\0');
        // Installed translations belong to the whole application, so each pass takes its own away
        // again. Otherwise the German rows, which come first, could still be in effect when en_US
        // is checked.
        removeTranslations();
    }
    EXPECT_FALSE(translationInstalled());
    // With everything removed, a lookup must hand back its source text, access key included.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "&File"), QStringLiteral("&File"));
}

TEST(Language, TheHelpFileIsTheLanguagesWhereThereIsOne)
{
    // Only these two files exist in the fresh directory. German finds its variant beside the
    // English file, with _de before the extension. French has no such file and keeps the English
    // path. The "elsewhere" path has no German neighbour either, so it comes back unchanged
    // although nothing exists there.
    TempDir dir;
    dir.write("Quillet.hlp", "english");
    dir.write("Quillet_de.hlp", "deutsch");
    const std::string english = dir.file("Quillet.hlp");
    EXPECT_EQ(helpFileFor(english, QStringLiteral("de")), dir.file("Quillet_de.hlp"));
    EXPECT_EQ(helpFileFor(english, QStringLiteral("fr")), english);
    EXPECT_EQ(helpFileFor(english, QString()), english);
    EXPECT_EQ(helpFileFor(dir.file("elsewhere/Quillet.hlp"), QStringLiteral("de")), dir.file("elsewhere/Quillet.hlp"));
}

// The shipped German help file opens at both topics the program asks for.
TEST(Language, TheGermanHelpFileHasBothTopics)
{
    QWidget owner;
    owner.show();
    const struct {
        int context;
        const char* heading;
    } topics[] = {{100, "Quillet benutzen"}, {101, "Muster für Datum und Uhrzeit"}};
    for (const auto& t : topics) {
        SCOPED_TRACE(t.context);
        showHelp(&owner, resourceFile("Quillet_de.hlp"), t.context);
        QApplication::processEvents();
        // Top-level widgets are normally not children of the application object, so this first
        // search may find nothing. The loop after it then goes through the top-level windows and
        // keeps the first browser it meets.
        auto* browser = qApp->findChild<QTextBrowser*>(QStringLiteral("Browser"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!browser)
                browser = w->findChild<QTextBrowser*>(QStringLiteral("Browser"));
        // This must be fatal, since the next lines dereference the browser.
        ASSERT_TRUE(browser);
        EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8(t.heading)));
        // toPlainText() covers the entire loaded document, so the heading check says nothing about
        // the position. The fragment shows which topic was asked for: context 100 must end up as
        // "#100" in the browser's address.
        EXPECT_EQ(browser->source().fragment(), QString::number(t.context));
    }
}

// Every test gets its own main window, built in German over an empty temporary directory. The
// member order matters: l is computed from dir, and dir, declared first, is destroyed last.
class German : public ::testing::Test {
protected:
    TempDir dir;
    DataLocations l = locationsFor(dir.path());
    // A fixed rectangle and fixed formats keep the options independent of the screen and regional
    // settings of the machine running the tests.
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    std::unique_ptr<MainWindow> w;

    void SetUp() override
    {
        // The translation goes in before the window is built, so texts set during construction are
        // already looked up in German. If this assertion fails, the test body is skipped but
        // TearDown still runs, with w null.
        ASSERT_EQ(installTranslations(QLocale(QStringLiteral("de_DE"))), QStringLiteral("de"));
        w = std::make_unique<MainWindow>(l, options, QStringList());
        // The tests read the find dialog's controls through this pointer without running a search
        // first. The window is its parent and deletes it.
        w->m_findDialog = new FindDialog(w.get());
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The printer and the translation outlive the window, so both are reset here for the next
        // test. The window goes before the translation, so that it never exists without the
        // language it was built in.
        forgetPrinter();
        w.reset();
        removeTranslations();
    }
    // Searches all descendants of the window by object name and type. The helpers below
    // dereference the result at once, so a name passed to them must belong to an existing object
    // of that type.
    template <class T>
    T* child(const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    QString action(const char* name) { return child<QAction>(name)->text(); }
    QString menu(const char* name) { return child<QMenu>(name)->title(); }
    // Tool buttons are checked by the name a screen reader announces, not by a visible caption.
    QString button(const char* name) { return child<QToolButton>(name)->accessibleName(); }
};

// One expected text. The actual text is held by value, so a row can be checked after the dialog it
// came from has closed; where identifies the row in a failure message.
struct Shown {
    const char* where;
    QString actual;
    const char* german;
};

// Uses EXPECT rather than ASSERT, so one wrong text does not hide the rows after it. The expected
// literals contain umlauts and are therefore decoded as UTF-8.
void expectGerman(const std::vector<Shown>& rows)
{
    for (const Shown& r : rows)
        EXPECT_EQ(r.actual, QString::fromUtf8(r.german)) << r.where;
}

TEST_F(German, TheMainWindowsMenusToolBarAndControls)
{
    // The texts are compared with their '&' and trailing dots, so a moved access key fails just as
    // a wrong word does: "&Datei" is not equal to "Datei".
    expectGerman({
        {"File menu", menu("fileMenu"), "&Datei"},
        {"New", action("newAction"), "Neu"},
        {"Rename", action("renameAction"), "Umbenennen"},
        {"Printer Setup", action("printerSetupAction"), "Drucker einrichten..."},
        {"Print Preview", action("printPreviewAction"), "Druckvorschau"},
        {"Exit", action("exitAction"), "&Beenden"},
        {"Edit menu", menu("editMenu"), "&Bearbeiten"},
        {"Undo", action("undoAction"), "Rückgängig"},
        {"Select All", action("selectAllAction"), "Alles markieren"},
        {"Insert Date", action("insertDateAction"), "Datum einfügen"},
        {"Search menu", menu("searchMenu"), "&Suchen"},
        {"Find Next", action("findNextAction"), "Weitersuchen"},
        {"Options menu", menu("optionsMenu"), "&Optionen"},
        {"Tree Font", action("treeFontAction"), "Schriftart des &Baums..."},
        {"Text Font", action("textFontAction"), "Schriftart des &Textes..."},
        {"Tray Icon", action("trayIconAction"), "Symbol im Infobereich"},
        {"Help menu", menu("helpMenu"), "&Hilfe"},
        {"About", action("aboutAction"), "Über Quillet..."},
        {"editor menu: Paste", action("editorPasteAction"), "Einfügen"},
        {"tree menu: Delete", action("treeDeleteAction"), "Löschen"},
        {"tray menu: Restore", action("restoreAction"), "Wiederherstellen"},
        {"New File button", button("newButton"), "Neue Datei"},
        {"Delete File button", button("deleteNoteButton"), "Datei löschen"},
        {"Find Text button", button("findButton"), "Text suchen"},
        {"Word Wrap button", button("wordWrapButton"), "Zeilenumbruch"},
        {"tool bar", w->m_toolBar->accessibleName(), "Werkzeugleiste"},
        {"tree", w->m_tree->accessibleName(), "Notizen"},
        {"tree item", w->m_tree->topLevelItem(0)->data(0, Qt::AccessibleDescriptionRole).toString(), "Ebene 1"},
        {"editor", w->m_editor->accessibleName(), "Notiztext"},
        {"status line", w->m_statusBar->accessibleName(), "Statuszeile"},
    });
    // A new notebook starts with notes named in German.
    std::vector<std::string> captions;
    // Comparing whole vectors checks the number and order of the starting notes as well as their
    // names.
    for (const NoteNode* n : w->m_tree->nodesInOrder())
        captions.push_back(n->caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Aufgaben", "Internetzugänge", "E-Mail-Konten", "Foren", "Adressen",
                                                  "Sonstiges"}));
    // The access keys stay unique within the menu bar and each menu.
    for (QMenu* m : w->findChildren<QMenu*>()) {
        // A fresh set for each menu: the same letter may serve in two different menus, but not
        // twice in one.
        std::set<QChar> keys;
        for (QAction* a : m->actions()) {
            const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
            // Skips entries without an access key, and an '&' at the very end, which has no letter
            // after it.
            if (amp >= 0 && amp + 1 < a->text().size()) {
                // insert().second is false if the letter was already taken. Letters are lowered
                // first because access keys ignore case: "Schriftart des &Baums..." takes b and
                // "Schriftart des &Textes..." takes t, so the two get along.
                EXPECT_TRUE(keys.insert(a->text()[amp + 1].toLower()).second) << a->text().toStdString();
            }
        }
    }
}

// The German help's Keys section lists every key as the German menus show it.
TEST_F(German, TheHelpFileListsEveryKeyOfTheMenus)
{
    QFile file(QString::fromStdString(resourceFile("Quillet_de.hlp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(help.contains(QStringLiteral("<a href=\"#keys\">Tasten</a>")));
    const qsizetype from = help.indexOf(QStringLiteral("<a name=\"keys\"></a>"));
    // Stops here if the anchor is missing, because the cut below needs a real starting position.
    ASSERT_NE(from, -1);
    // The section runs from its anchor to the next heading tag. The anchor therefore has to stand
    // inside or after its own heading; placed before it, the cut would end ahead of the table of
    // keys.
    const QString keys = help.mid(from, help.indexOf(QStringLiteral("<h"), from) - from);
    QStringList shown;
    for (QAction* menu : w->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (!item->shortcut().isEmpty())
                shown << item->shortcut().toString(QKeySequence::NativeText);
    // Fixes the number of shortcuts, so the loop below cannot pass merely because no keys were
    // collected. Adding or removing a menu shortcut means changing this number along with the help
    // file.
    EXPECT_EQ(shown.size(), 10);
    EXPECT_TRUE(shown.contains(QStringLiteral("Strg+Umschalt+P"))) << shown.join(QLatin1Char(' ')).toStdString();
    // The surrounding cell tags demand that the key fill a whole table cell; appearing inside a
    // longer combination or in running text does not count.
    for (const QString& key : shown)
        EXPECT_TRUE(keys.contains(QStringLiteral("<td>") + key + QStringLiteral("</td>"))) << key.toStdString();
}

TEST_F(German, EveryDialogSpeaksGermanAndItsTextsFit)
{
    // This dialog belongs to the window, while the four below live on the stack. They are parented
    // to the window too, but are destroyed at the end of the test, before TearDown deletes it.
    FindDialog* find = w->m_findDialog;
    DateFormatDialog date(w.get(), FormatSettings(), [] { return Moment{}; }, l.helpPath);
    PageSetupDialog page(w.get(), w->fontChooser());
    AboutBox about(w.get(), "file:///tmp/");
    PrintProgressDialog progress(w.get());
    // Fills the line label before it is read, so the row below also checks that both numbers land
    // in their places: "Drucke Zeile 3 von 40".
    progress.showProgress(3, 40);
    expectGerman({
        {"find: title", find->windowTitle(), "Quillet - Text suchen"},
        {"find: label", find->m_findLabel->text(), "Suchtext:"},
        {"find: Find Next", find->m_findNextButton->text(), "Weitersuchen"},
        {"find: Close", find->m_closeButton->text(), "Schließen"},
        {"find: case", find->m_caseSensitiveBox->text(), "Groß-/Kleinschreibung"},
        {"find: words", find->m_wholeWordsBox->text(), "Nur ganze Wörter"},
        {"find: all files", find->m_allFilesBox->text(), "In allen Dateien"},
        {"date: title", date.windowTitle(), "Quillet - Datumsformat"},
        {"date: date label", date.m_dateLabel->text(), "Datumsformat (d/m/y):"},
        {"date: time label", date.m_timeLabel->text(), "Zeitformat (h:n:s):"},
        {"date: both", date.m_insertBothRadio->text(), "Beides einfügen"},
        {"date: Cancel", date.m_cancelButton->text(), "Abbrechen"},
        {"page: title", page.windowTitle(), "Quillet - Seite einrichten"},
        {"page: margins", page.m_marginsGroup->title(), "Ränder"},
        {"page: unit", page.m_unitsLabel->text(), "Maßeinheit:"},
        {"page: centimetres", page.m_unitsBox->itemText(1), "Zentimeter"},
        {"page: Pick Font", page.m_pickFontButton->text(), "Schrift wählen..."},
        {"about: title", about.windowTitle(), "Über Quillet"},
        {"about: version", about.m_versionLabel->text(), "Version 2.0"},
        {"about: notice", about.m_noticeLabel->text(), "Herausgegeben vom Quillet-Projekt"},
        {"progress: title", progress.windowTitle(), "Quillet - Drucken"},
        {"progress: line", progress.m_lineLabel->text(), "Drucke Zeile 3 von 40"},
    });
    // The dialogs are laid out for the English texts: in German each text has
    // room, no control runs into another, and all stay inside their dialog.
    for (QWidget* dialog : std::initializer_list<QWidget*>{find, &date, &page}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        // Only direct children are taken, because geometry() is relative to the parent. A deeper
        // widget's rectangle would be in other coordinates and could not be compared with these or
        // with the dialog's.
        const QList<QWidget*> controls = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* c : controls) {
            if (qobject_cast<QCheckBox*>(c) || qobject_cast<QRadioButton*>(c) || qobject_cast<QLabel*>(c)) {
                // For these types the size hint includes the text, so a hint wider than the
                // control means the German text would be cut off. Other controls, such as push
                // buttons, are checked for position and overlap only.
                EXPECT_LE(c->sizeHint().width(), c->width()) << c->objectName().toStdString();
            }
            EXPECT_TRUE(dialog->rect().contains(c->geometry())) << c->objectName().toStdString();
            for (QWidget* other : controls) {
                // isHidden() rather than isVisible(): children of a dialog that is not on screen
                // all count as not visible, which would switch the check off. Controls hidden on
                // purpose may share a place with others.
                if (other != c && !other->isHidden() && !c->isHidden()) {
                    // Controls that merely touch are allowed. One at x 10 with width 50 covers 10
                    // to 59, so a neighbour starting at 60 does not intersect it.
                    EXPECT_FALSE(c->geometry().intersects(other->geometry()))
                        << c->objectName().toStdString() << " and " << other->objectName().toStdString();
                }
            }
        }
    }
}

TEST_F(German, QuestionsAndMessagesSpeakGerman)
{
    // Delete on a note with notes inside it, and on the editor's text.
    w->m_tree->setCurrentItem(w->m_tree->topLevelItem(0));
    QCoreApplication::processEvents();
    QString title, question, yes, no;
    // Runs while the question is open. It copies the texts out, since the dialog may be gone
    // afterwards, then rejects it so that the waiting command can return.
    const auto readQuestion = [&](QWidget* m) {
        title = m->windowTitle();
        question = m->findChild<QLabel*>(QStringLiteral("question"))->text();
        yes = m->findChild<GlyphButton*>(QStringLiteral("yesButton"))->text();
        no = m->findChild<GlyphButton*>(QStringLiteral("noButton"))->text();
        qobject_cast<QDialog*>(m)->reject();
    };
    // Has to be set up before the command, which does not return until its modal question is
    // closed. It covers one dialog only, so it is set again for the second question.
    onNextModal(readQuestion);
    w->treeCommands()->deleteNote();
    expectGerman({{"delete: title", title, "Quillet - Löschen"},
                  {"delete: question", question, "Datei „Aufgaben“ löschen?"},
                  {"delete: Yes", yes, "Ja"},
                  {"delete: No", no, "Nein"}});
    w->m_editor->setPlainText(QStringLiteral("text"));
    onNextModal(readQuestion);
    w->editorCommands()->deleteAllText();
    expectGerman({{"delete all: title", title, "Quillet - Alles löschen"},
                  {"delete all: question", question, "Den ganzen Text der Datei löschen?"}});

    // Print without a printer (a machine with a print queue would print).
    QString noPrinter = QString::fromUtf8("Es ist kein Drucker eingerichtet.\n\nUm in eine PDF-Datei zu drucken, wählen "
                                          "Sie unter „Drucker einrichten...“ den Eintrag „In PDF-Datei drucken“.");
    // Where a printer exists, noPrinter keeps the expected text it was given above, so its row
    // passes without anything being printed. Otherwise the text of the real message box is read
    // into it.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        forgetPrinter();
        dismissNextMessageBox(&noPrinter);
        w->printCommands()->printNote();
    }
    // Messages made by the core and the help window.
    const std::string folder = dir.file("zoptions.dat");
    // A directory now occupies the path the options are to be saved to. Opening it as a file for
    // writing fails, which brings out the error message without relying on file permissions.
    std::filesystem::create_directory(folder); // the options file cannot be written
    // The file does not exist, so the help window shows its own message instead of a topic. Only
    // the first line of that message is kept for the comparison.
    showHelp(w.get(), dir.file("missing.hlp"), 100);
    QApplication::processEvents();
    QString helpText;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("helpWindow"))
            helpText = top->findChild<QTextBrowser*>()->toPlainText().section(QLatin1Char('\n'), 0, 0);
    expectGerman({
        {"no printer",
         noPrinter,
         "Es ist kein Drucker eingerichtet.\n\nUm in eine PDF-Datei zu drucken, wählen Sie unter „Drucker "
         "einrichten...“ den Eintrag „In PDF-Datei drucken“."},
        {"note file", QString::fromStdString(NoteFileError::cannotOpen("/n/A.txt").what()),
         "Die Datei /n/A.txt kann nicht geöffnet werden"},
        {"options", bytesToScreen(saveOptions(folder, options).value_or("")).section(QLatin1Char('\n'), 0, 0),
         "Quillet konnte Ihre Einstellungen nicht speichern."},
        {"margin", readMargin(PrinterMetrics{}, QStringLiteral("1.2.3"), true, 0).error,
         "„1.2.3“ ist keine gültige Gleitkommazahl"},
        {"help window", helpText, "Die Hilfedatei wurde nicht gefunden"},
    });
}

// A path that is not UTF-8 keeps its look in a German message, which is UTF-8.
TEST_F(German, AMessageWithAWindowsPathStaysReadable)
{
    // The literal is split because a hex escape swallows every hex digit after it: written in one
    // piece, \xDF followed by e would be read as the single escape \xDFe.
    const std::string path = "/n/Gr\xFC\xDF" "e.txt"; // "Grüße" in Windows-1252
    EXPECT_EQ(bytesToScreen(NoteFileError::cannotCreate(path).what()),
              QString::fromUtf8("Die Datei /n/Grüße.txt kann nicht angelegt werden"));
}

TEST_F(German, QtsOwnPrintAndFontDialogsSpeakGermanToo)
{
    // Printer Setup is Qt's print dialog.
    QString setupTitle, setupCancel;
    // setupCancel is only set if the dialog has a button with the German caption, so a Cancel
    // button left in English fails the row below.
    onNextModal([&](QWidget* m) {
        setupTitle = m->windowTitle();
        for (QAbstractButton* b : m->findChildren<QAbstractButton*>())
            if (b->text() == QLatin1String("Abbrechen") || b->text() == QLatin1String("&Abbrechen"))
                setupCancel = b->text();
        qobject_cast<QDialog*>(m)->reject();
    });
    w->printCommands()->printerSetup();

    // The preview over a PDF printer: Qt's tool bar in German, and the
    // program still finds Qt's Print and Page Setup among it.
    QPrinter pdf(QPrinter::HighResolution);
    // PDF output needs no print queue, so the preview can open on any machine. The file name lies
    // in the temporary directory.
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(QString::fromStdString(dir.file("out.pdf")));
    // Must come before printPreview(), which is to work with this printer. The setting reaches
    // beyond this test's window, and forgetPrinter() in TearDown clears it.
    setPrinterForRun(pdf);
    QString previewTitle;
    QStringList actions;
    bool printFound = false, pageSetupHidden = false;
    onNextModal([&](QWidget* m) {
        previewTitle = m->windowTitle();
        for (QAction* a : m->findChildren<QAction*>()) {
            actions << a->text();
            // Found by object name, which does not change with the language.
            printFound = printFound || a->objectName() == QLatin1String("previewPrintAction");
            // Found by its German caption, and it must also be invisible. Both flags are gathered
            // with ||, so a later action that does not match cannot undo an earlier hit.
            pageSetupHidden = pageSetupHidden || (a->text() == QLatin1String("Seite einrichten") && !a->isVisible());
        }
        qobject_cast<QDialog*>(m)->reject();
    });
    w->printCommands()->printPreview();

    QString fontTitle;
    onNextModal([&](QWidget* m) {
        fontTitle = m->windowTitle();
        qobject_cast<QDialog*>(m)->reject();
    });
    w->fontChooser()->choose(w->m_editor);

    // The comparisons wait until all three dialogs have closed; the callbacks only collect.
    expectGerman({{"printer setup: title", setupTitle, "Quillet - Drucker einrichten"},
                  {"printer setup: Qt's Cancel", setupCancel, "Abbrechen"},
                  {"preview: title", previewTitle, "Quillet - Druckvorschau"},
                  {"font dialog: title", fontTitle, "Schriftart auswählen"}});
    // "Erste Seite" comes from Qt's own texts, so it shows that Qt's translation is active inside
    // the preview and not just the program's title.
    EXPECT_TRUE(actions.contains(QStringLiteral("Erste Seite"))) << actions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printFound);
    EXPECT_TRUE(pageSetupHidden);
}

} // namespace
