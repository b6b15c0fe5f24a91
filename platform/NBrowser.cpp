#include "platform/NBrowser.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

std::optional<std::string> HtmlOpenCommand()
{
    // Looked up afresh each time: PATH may change while the program runs.
    const QString Path = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (Path.isEmpty())
        return std::nullopt;
    return QFile::encodeName(Path).toStdString();
}

bool StartDetached(const std::string& Program, const std::string& Argument)
{
    const QString Exe = QFile::decodeName(QByteArray::fromStdString(Program));
    return QProcess::startDetached(Exe, {QString::fromStdString(Argument)});
}
