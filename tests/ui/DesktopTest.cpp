// Quillet on the Linux desktop: the menu entry and icons the install step puts
// into the user's data folder, and the icon the windows carry.
#include "support/TempDir.h"

#include "core/storage/DataLocations.h"
#include "core/storage/OptionsFile.h"
#include "ui/main/MainWindow.h"
#include "ui/WindowHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const int iconSizes[] = {16, 32, 48, 64, 128};

QString sourceDir()
{
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../.."));
}

// A desktop entry's string value as a desktop reads it: \s, \n, \t, \r, \\.
QString unescape(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar c = value[++i];
        out += c == u's' ? QChar(u' ') : c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c == u'r' ? QChar(u'\r') : c;
    }
    return out;
}

// The arguments of an Exec value: blanks separate them, double quotes group
// them, inside quotes a backslash takes the next " ` $ or \ literally, and
// "%%" anywhere is a percent sign.
QStringList execArgs(const QString& value)
{
    const QString s = unescape(value);
    QStringList args;
    QString arg;
    bool quoted = false, inArg = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'%' && i + 1 < s.size() && s[i + 1] == u'%') {
            arg += c;
            ++i;
            inArg = true;
        } else if (quoted) {
            if (c == u'\\' && i + 1 < s.size() && QStringLiteral("\"`$\\").contains(s[i + 1]))
                arg += s[++i];
            else if (c == u'"')
                quoted = false;
            else
                arg += c;
        } else if (c == u' ') {
            if (inArg)
                args << arg;
            arg.clear();
            inArg = false;
        } else if (c == u'"') {
            quoted = inArg = true;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args << arg;
    return args;
}

QMap<QString, QString> readEntry(const QString& path)
{
    QFile f(path);
    QMap<QString, QString> keys;
    if (!f.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            keys[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    }
    return keys;
}

TEST(Desktop, TheEntryStartsTheInstalledProgramWhateverItsFolderIsCalled)
{
    const char* folders[] = {"Quillet", "My Notes", "50% done", "a \"quoted\" $HOME `x`", "back\\slash & it's;#(*)",
                             "tab\there", "Notizbücher"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        TempDir home;
        const QString dest = QString::fromStdString(home.path()) + QString::fromUtf8(folder);
        const QString data = QString::fromStdString(home.path()) + QStringLiteral("data");
        ASSERT_TRUE(QDir().mkpath(dest));

        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        install.setProcessEnvironment(env);
        install.start(QStringLiteral("bash"), {sourceDir() + QStringLiteral("/scripts/install-desktop.sh"), dest});
        ASSERT_TRUE(install.waitForFinished(30000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

        const QString entryPath = data + QStringLiteral("/applications/quillet.desktop");
        const auto entry = readEntry(entryPath);
        const QString program = dest + QStringLiteral("/quillet");
        EXPECT_EQ(execArgs(entry.value(QStringLiteral("Exec"))), QStringList{program})
            << entry.value(QStringLiteral("Exec")).toStdString();
        EXPECT_EQ(unescape(entry.value(QStringLiteral("TryExec"))), program);
        EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("quillet"));
        EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Quillet"));

        for (int size : iconSizes) {
            SCOPED_TRACE(size);
            const QString installed = data + QStringLiteral("/icons/hicolor/%1x%1/apps/quillet.png").arg(size);
            const QImage icon(installed);
            ASSERT_FALSE(icon.isNull()) << installed.toStdString();
            EXPECT_EQ(icon.size(), QSize(size, size));
        }

        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty()) {
            QProcess validate;
            validate.start(validator, {entryPath});
            ASSERT_TRUE(validate.waitForFinished(30000));
            EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        }
    }
}

TEST(Desktop, TheInstalledIconsAreTheProgramsOwnPictures)
{
    for (int size : iconSizes) {
        SCOPED_TRACE(size);
        const QImage png = QImage(sourceDir() + QStringLiteral("/resources/icons/quillet%1.png").arg(size))
                               .convertToFormat(QImage::Format_ARGB32);
        const QImage xpm = QImage(QStringLiteral(":/icons/quillet%1.xpm").arg(size)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png, xpm);
    }
}

TEST(Desktop, WindowsCarryTheIconInEverySize)
{
    TempDir dir;
    Options options = defaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    MainWindow w(locationsFor(dir.path()), options, {});
    for (const QIcon& icon : {programIcon(), w.windowIcon()}) {
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
        EXPECT_EQ(icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
                  QImage(QStringLiteral(":/icons/quillet32.xpm")).convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace
