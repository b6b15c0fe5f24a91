// The user's language: Quillet's own translation and Qt's for the dialogs Qt
// draws itself (printing, fonts, message box buttons), and the help file in
// that language. Without a translation for the language every text stays
// the program's own English.
#pragma once
#include <QLocale>
#include <QString>

#include <string>

// Installs Quillet's translation for locale into the application, and Qt's own
// for the same language. Qt's is taken only along with Quillet's, so that one
// window never mixes two languages. Returns the language installed ("de"), or
// an empty string when the program stays English.
QString installTranslations(const QLocale& locale = QLocale::system());

// Takes the translations installTranslations put in out again.
void removeTranslations();

// Whether a translation is in use: the program does not speak its own English.
bool translationInstalled();

// The help file for language: "Quillet_de.hlp" beside the English helpPath
// when there is one, else helpPath itself.
std::string helpFileFor(const std::string& helpPath, const QString& language);
