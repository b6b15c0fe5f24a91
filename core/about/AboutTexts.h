// The About box's texts and its link, kept together so they are changed in one
// place; the box shows the texts in the user's language. Quillet has no web site of its own, so the link does not pretend to
// one: it opens the folder the program runs from, where the notes, the tree
// and the settings are kept, which is the place a user most often looks for.
#pragma once
#include <QFile>
#include <QUrl>
#include <string>

// The notice line under the version.
inline constexpr const char* aboutNotice = QT_TRANSLATE_NOOP("AboutBox", "Published by the Quillet project");

// The publisher's name, on two lines.
inline constexpr const char* publisherLine1 = QT_TRANSLATE_NOOP("AboutBox", "Quillet");
inline constexpr const char* publisherLine2 = QT_TRANSLATE_NOOP("AboutBox", "project");

// The tooltip of the link.
inline constexpr const char* homePageHint =
    QT_TRANSLATE_NOOP("AboutBox", "Quillet's own folder, where your notes and settings are kept.\nClick to open it.");

// The link's address: the program folder programDir as a file URL, percent
// encoded so that the opener gets it whole even with blanks in the path.
inline std::string homePageAddress(const std::string& programDir)
{
    const QString dir = QFile::decodeName(QByteArray::fromStdString(programDir));
    return QUrl::fromLocalFile(dir).toString(QUrl::FullyEncoded).toStdString();
}
