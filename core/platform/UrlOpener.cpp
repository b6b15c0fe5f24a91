#include "core/platform/UrlOpener.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

std::optional<std::string> htmlOpenCommand()
{
    // Looked up afresh each time: PATH may change while the program runs.
    const QString path = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (path.isEmpty())
        return std::nullopt;
    return QFile::encodeName(path).toStdString();
}

bool startDetached(const std::string& program, const std::string& argument)
{
    const QString exe = QFile::decodeName(QByteArray::fromStdString(program));
    return QProcess::startDetached(exe, {QString::fromStdString(argument)});
}
