<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBox</name>
    <message>
        <source>Published by the Quillet project</source>
        <translation>Herausgegeben vom Quillet-Projekt</translation>
    </message>
    <message>
        <source>Quillet</source>
        <translation>Quillet</translation>
    </message>
    <message>
        <source>project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Quillet&apos;s own folder, where your notes and settings are kept.
Click to open it.</source>
        <translation>Der Ordner von Quillet, in dem Ihre Notizen und Einstellungen liegen.
Zum Öffnen klicken.</translation>
    </message>
    <message>
        <source>About Quillet</source>
        <translation>Über Quillet</translation>
    </message>
    <message>
        <source>freeware</source>
        <translation>Freeware</translation>
    </message>
    <message>
        <source>version 2.0</source>
        <translation>Version 2.0</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DataLocations</name>
    <message>
        <source>The tree file %1 is in use by another program.</source>
        <translation>Die Baumdatei %1 wird von einem anderen Programm verwendet.</translation>
    </message>
    <message>
        <source>The tree file %1 cannot be read: %2.</source>
        <translation>Die Baumdatei %1 kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The tree file %1 is read-only or belongs to another user.</source>
        <translation>Die Baumdatei %1 ist schreibgeschützt oder gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>The folder %1 is read-only or belongs to another user.</source>
        <translation>Der Ordner %1 ist schreibgeschützt oder gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>%1

Quillet opens this notebook read-only: nothing in it is changed or saved.</source>
        <translation>%1

Quillet öffnet dieses Notizbuch schreibgeschützt: Nichts darin wird geändert oder gespeichert.</translation>
    </message>
</context>
<context>
    <name>DateFormatDialog</name>
    <message>
        <source>Quillet - Format Date/Time</source>
        <translation>Quillet - Datumsformat</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Insert date.</source>
        <translation>Datum einfügen</translation>
    </message>
    <message>
        <source>Insert time.</source>
        <translation>Uhrzeit einfügen</translation>
    </message>
    <message>
        <source>Insert both.</source>
        <translation>Beides einfügen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Date Format (d/m/y):</source>
        <translation>Datumsformat (d/m/y):</translation>
    </message>
    <message>
        <source>Time Format (h:n:s):</source>
        <translation>Zeitformat (h:n:s):</translation>
    </message>
    <message>
        <source>Output:</source>
        <translation>Ausgabe:</translation>
    </message>
</context>
<context>
    <name>EditorCommands</name>
    <message>
        <source>Quillet - Delete All</source>
        <translation>Quillet - Alles löschen</translation>
    </message>
    <message>
        <source>Delete all text in the file?</source>
        <translation>Den ganzen Text der Datei löschen?</translation>
    </message>
</context>
<context>
    <name>FindDialog</name>
    <message>
        <source>searching...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>text found</source>
        <translation>Text gefunden</translation>
    </message>
    <message>
        <source>text not found - searched entire file</source>
        <translation>Text nicht gefunden - ganze Datei durchsucht</translation>
    </message>
    <message>
        <source>text not found - searched all files</source>
        <translation>Text nicht gefunden - alle Dateien durchsucht</translation>
    </message>
    <message>
        <source>search stopped</source>
        <translation>Suche abgebrochen</translation>
    </message>
    <message>
        <source>Quillet - Find Text</source>
        <translation>Quillet - Text suchen</translation>
    </message>
    <message>
        <source>Text to find:</source>
        <translation>Suchtext:</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Nur ganze Wörter</translation>
    </message>
    <message>
        <source>Search all files</source>
        <translation>In allen Dateien</translation>
    </message>
    <message>
        <source>Status line</source>
        <translation>Statuszeile</translation>
    </message>
</context>
<context>
    <name>GlyphButton</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Ignore</source>
        <translation>&amp;Ignorieren</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>&amp;Alle</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Quillet - Help</source>
        <translation>Quillet - Hilfe</translation>
    </message>
    <message>
        <source>The help file was not found</source>
        <translation>Die Hilfedatei wurde nicht gefunden</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tool Bar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Note text</source>
        <translation>Notiztext</translation>
    </message>
    <message>
        <source>Status line</source>
        <translation>Statuszeile</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Printer Setup...</source>
        <translation>Drucker einrichten...</translation>
    </message>
    <message>
        <source>Page Setup...</source>
        <translation>Seite einrichten...</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>Druckvorschau</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles markieren</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Alles löschen</translation>
    </message>
    <message>
        <source>Insert Date</source>
        <translation>Datum einfügen</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Tree Font...</source>
        <translation>Schriftart des &amp;Baums...</translation>
    </message>
    <message>
        <source>T&amp;ext Font...</source>
        <translation>Schriftart des &amp;Textes...</translation>
    </message>
    <message>
        <source>Word Wrap</source>
        <translation>Zeilenumbruch</translation>
    </message>
    <message>
        <source>Date Format...</source>
        <translation>Datumsformat...</translation>
    </message>
    <message>
        <source>Tray Icon</source>
        <translation>Symbol im Infobereich</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über Quillet...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Neue Datei</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>Datei löschen</translation>
    </message>
    <message>
        <source>Find Text</source>
        <translation>Text suchen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>

The tree of notes could not be saved, so Quillet stays open. Make room or correct the problem, then exit again.</source>
        <translation>

Der Notizbaum konnte nicht gespeichert werden, deshalb bleibt Quillet geöffnet. Schaffen Sie Platz oder beheben Sie das Problem, und beenden Sie Quillet dann noch einmal.</translation>
    </message>
</context>
<context>
    <name>MarginText</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige ganze Zahl</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist keine gültige Gleitkommazahl</translation>
    </message>
</context>
<context>
    <name>NoteFile</name>
    <message>
        <source>Cannot open file %1</source>
        <translation>Die Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Die Datei %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
</context>
<context>
    <name>NoteSession</name>
    <message>
        <source>ToDo</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>ISP Accounts</source>
        <translation>Internetzugänge</translation>
    </message>
    <message>
        <source>Email Accounts</source>
        <translation>E-Mail-Konten</translation>
    </message>
    <message>
        <source>Message Boards</source>
        <translation>Foren</translation>
    </message>
    <message>
        <source>Addresses</source>
        <translation>Adressen</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>%1

This note was changed by another program after Quillet loaded it, and its text was also changed here.

Keep Quillet&apos;s text, or load the file&apos;s? The text not kept is saved beside the note as a copy.</source>
        <translation>%1

Diese Notiz wurde von einem anderen Programm geändert, nachdem Quillet sie geladen hatte, und ihr Text wurde auch hier geändert.

Den Text aus Quillet behalten oder den der Datei laden? Der nicht behaltene Text wird als Kopie neben der Notiz gespeichert.</translation>
    </message>
    <message>
        <source>Keep Quillet&apos;s Text</source>
        <translation>Text aus Quillet behalten</translation>
    </message>
    <message>
        <source>Load the File&apos;s Text</source>
        <translation>Text der Datei laden</translation>
    </message>
    <message>
        <source>(changed outside Quillet)</source>
        <translation>(außerhalb von Quillet geändert)</translation>
    </message>
    <message>
        <source>(Quillet&apos;s text)</source>
        <translation>(Text aus Quillet)</translation>
    </message>
    <message>
        <source>Quillet ran out of memory. The text of the note %1 was written to the error output.</source>
        <translation>Quillet hat keinen Speicher mehr. Der Text der Notiz %1 wurde in die Fehlerausgabe geschrieben.</translation>
    </message>
    <message>
        <source>Quillet ran out of memory. The text of the note %1 was saved in %2.</source>
        <translation>Quillet hat keinen Speicher mehr. Der Text der Notiz %1 wurde in %2 gesichert.</translation>
    </message>
    <message>
        <source>There was not enough memory to open %1.</source>
        <translation>Für %1 ist nicht genug Speicher frei, die Notiz kann nicht geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>NoteTree</name>
    <message>
        <source>Level %1</source>
        <translation>Ebene %1</translation>
    </message>
</context>
<context>
    <name>OptionsFile</name>
    <message>
        <source>Quillet was unable to save your options. 

Is the hard disk full? 
Are you trying to run Quillet from a read-only CD-ROM?

NFile.Open  &apos;%1&apos; Error %2</source>
        <translation>Quillet konnte Ihre Einstellungen nicht speichern.

Ist die Festplatte voll?
Läuft Quillet von einer schreibgeschützten CD-ROM?

NFile.Open  &apos;%1&apos; Error %2</translation>
    </message>
</context>
<context>
    <name>PageSetupDialog</name>
    <message>
        <source>Quillet - Page Setup</source>
        <translation>Quillet - Seite einrichten</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Pick Font...</source>
        <translation>Schrift wählen...</translation>
    </message>
    <message>
        <source>Margins</source>
        <translation>Ränder</translation>
    </message>
    <message>
        <source>Left:</source>
        <translation>Links:</translation>
    </message>
    <message>
        <source>Right:</source>
        <translation>Rechts:</translation>
    </message>
    <message>
        <source>Top:</source>
        <translation>Oben:</translation>
    </message>
    <message>
        <source>Bottom:</source>
        <translation>Unten:</translation>
    </message>
    <message>
        <source>Unit of measure:</source>
        <translation>Maßeinheit:</translation>
    </message>
    <message>
        <source>Inches</source>
        <translation>Zoll</translation>
    </message>
    <message>
        <source>Centimeters</source>
        <translation>Zentimeter</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>%1 - %2 pt.</source>
        <translation>%1 - %2 pt</translation>
    </message>
</context>
<context>
    <name>PrintCommands</name>
    <message>
        <source>No printer is installed.

To print to a PDF file, choose &quot;Print to File (PDF)&quot; in Printer Setup...</source>
        <translation>Es ist kein Drucker eingerichtet.

Um in eine PDF-Datei zu drucken, wählen Sie unter „Drucker einrichten...“ den Eintrag „In PDF-Datei drucken“.</translation>
    </message>
    <message>
        <source>Quillet - Print Preview</source>
        <translation>Quillet - Druckvorschau</translation>
    </message>
</context>
<context>
    <name>PrintProgressDialog</name>
    <message>
        <source>Quillet - Printing</source>
        <translation>Quillet - Drucken</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Printing line %1 of %2</source>
        <translation>Drucke Zeile %1 von %2</translation>
    </message>
</context>
<context>
    <name>PrinterDevice</name>
    <message>
        <source>No file was chosen for the PDF output.</source>
        <translation>Für die PDF-Ausgabe wurde keine Datei gewählt.</translation>
    </message>
    <message>
        <source>the output failed</source>
        <translation>die Ausgabe ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Cannot write the PDF file %1: %2.</source>
        <translation>Die PDF-Datei %1 kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The printer %1 could not print the document.</source>
        <translation>Der Drucker %1 konnte das Dokument nicht drucken.</translation>
    </message>
    <message>
        <source>Quillet - Printer Setup</source>
        <translation>Quillet - Drucker einrichten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QuestionBox</name>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>TreeCommands</name>
    <message>
        <source>New Folder</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Quillet - Delete</source>
        <translation>Quillet - Löschen</translation>
    </message>
    <message>
        <source>Delete file &quot;%1&quot; and all files inside it?</source>
        <translation>Datei „%1“ und alle Dateien darin löschen?</translation>
    </message>
    <message>
        <source>Delete file &quot;%1&quot;?</source>
        <translation>Datei „%1“ löschen?</translation>
    </message>
    <message>
        <source>Cannot delete file %1: %2.</source>
        <translation>Die Datei %1 kann nicht gelöscht werden: %2.</translation>
    </message>
    <message>
        <source>The note &quot;%1&quot; cannot be moved to the trash. Delete it for good?</source>
        <translation>Die Notiz „%1“ kann nicht in den Papierkorb verschoben werden. Endgültig löschen?</translation>
    </message>
    <message>
        <source>The notes of &quot;%1&quot; cannot be moved to the trash. Delete them for good?</source>
        <translation>Die Notizen von „%1“ können nicht in den Papierkorb verschoben werden. Endgültig löschen?</translation>
    </message>
    <message>
        <source>
Their notes stay in the tree.</source>
        <translation>
Diese Notizen bleiben im Baum.</translation>
    </message>
</context>
<context>
    <name>TreeFile</name>
    <message>
        <source>Cannot create file %1

%2. The tree file was not read whole, so it is not replaced until a copy of it is kept.</source>
        <translation>Die Datei %1 kann nicht angelegt werden

%2. Die Baumdatei wurde nicht vollständig gelesen; sie wird erst ersetzt, wenn eine Kopie von ihr aufbewahrt ist.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Text that could not be saved when Quillet last ended was kept in:</source>
        <translation>Text, der beim letzten Beenden von Quillet nicht gespeichert werden konnte, wurde aufbewahrt in:</translation>
    </message>
    <message>
        <source>Quillet cannot find the folder it was started from, where its notes are kept.</source>
        <translation>Quillet findet den Ordner nicht, aus dem es gestartet wurde und in dem seine Notizen liegen.</translation>
    </message>
    <message>
        <source>Quillet cannot find the folder for its notes: neither the home folder nor the current folder is known.</source>
        <translation>Quillet findet keinen Ordner für seine Notizen: Weder der persönliche Ordner noch der aktuelle Ordner ist bekannt.</translation>
    </message>
    <message>
        <source>Quillet cannot create the folder %1 for its notes: %2.</source>
        <translation>Quillet kann den Ordner %1 für seine Notizen nicht anlegen: %2.</translation>
    </message>
    <message>
        <source>Quillet - Problem</source>
        <translation>Quillet - Problem</translation>
    </message>
    <message>
        <source>The tree of notes kept then has been taken into this notebook&apos;s tree.</source>
        <translation>Der damals aufbewahrte Notizbaum wurde in den Baum dieses Notizbuchs übernommen.</translation>
    </message>
    <message>
        <source>The notebook in %1 is open in another Quillet, whose window could not be brought to the front.</source>
        <translation>Das Notizbuch in %1 ist in einem anderen Quillet geöffnet, dessen Fenster nicht in den Vordergrund geholt werden konnte.</translation>
    </message>
    <message>
        <source>Quillet cannot lock the notebook in %1 (%2), so it cannot make sure that no other Quillet changes it at the same time.</source>
        <translation>Quillet kann das Notizbuch in %1 nicht sperren (%2) und daher nicht sicherstellen, dass kein anderes Quillet es gleichzeitig ändert.</translation>
    </message>
</context>
</TS>
