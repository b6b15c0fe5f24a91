// The About box's texts and its link, kept together so they are changed in one
// place. Quillet has no web site of its own, so the link does not pretend to
// one: it opens the folder the program runs from, where the notes, the tree
// and the settings are kept, which is the place a user most often looks for.
#pragma once
#include <QFile>
#include <QUrl>
#include <string>

// The notice line under the version.
inline constexpr const char* AboutNotice = "Published by the Quillet project";

// The publisher's name, on two lines.
inline constexpr const char* PublisherLine1 = "Quillet";
inline constexpr const char* PublisherLine2 = "project";

// The tooltip of the link.
inline constexpr const char* HomePageHint =
    "Quillet's own folder, where your notes and settings are kept.\nClick to open it.";

// The link's address: the program folder ProgramDir as a file URL, percent
// encoded so that the opener gets it whole even with blanks in the path.
inline std::string HomePageAddress(const std::string& ProgramDir)
{
    const QString Dir = QFile::decodeName(QByteArray::fromStdString(ProgramDir));
    return QUrl::fromLocalFile(Dir).toString(QUrl::FullyEncoded).toStdString();
}
