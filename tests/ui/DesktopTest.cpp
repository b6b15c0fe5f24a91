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

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// Runs one of the scripts with HOME and XDG_DATA_HOME of a scratch home; its
// exit code, with its error output on failure.
int runScript(const QString& script, const QStringList& args, const TempDir& home, QString* errors = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(home.path()).chopped(1));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home.file("data")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), QStringList{sourceDir() + QStringLiteral("/scripts/") + script} + args);
    if (!p.waitForFinished(30000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QStringList menuEntries(const TempDir& home)
{
    return QDir(QString::fromStdString(home.file("data/applications"))).entryList({QStringLiteral("*.desktop")}, QDir::Files);
}

// The run command's menu entry is one of its own for each folder: beside the
// package's entry (quillet.desktop, "Quillet", its notebook in
// ~/.local/share/Quillet/) it neither hides it nor is hidden by it.
TEST(Desktop, TheEntryStartsTheInstalledProgramWhateverItsFolderIsCalled)
{
    const char* folders[] = {"Quillet", "My Notes", "50% done", "a \"quoted\" $HOME `x`", "back\\slash & it's;#(*)",
                             "tab\there", "Notizbücher"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        TempDir home;
        const QString dest = QString::fromStdString(home.path()) + QString::fromUtf8(folder);
        ASSERT_TRUE(QDir().mkpath(dest));
        QString errors;
        ASSERT_EQ(runScript(QStringLiteral("install-desktop.sh"), {dest}, home, &errors), 0) << errors.toStdString();

        const QStringList entries = menuEntries(home);
        ASSERT_EQ(entries.size(), 1) << entries.join(' ').toStdString();
        EXPECT_NE(entries[0], QStringLiteral("quillet.desktop"));
        const QString entryPath = QString::fromStdString(home.file("data/applications/")) + entries[0];
        const auto entry = readEntry(entryPath);
        const QString program = dest + QStringLiteral("/quillet");
        EXPECT_EQ(execArgs(entry.value(QStringLiteral("Exec"))), QStringList{program})
            << entry.value(QStringLiteral("Exec")).toStdString();
        EXPECT_EQ(unescape(entry.value(QStringLiteral("TryExec"))), program);
        EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("quillet"));
        EXPECT_EQ(unescape(entry.value(QStringLiteral("Name"))),
                  QStringLiteral("Quillet (~/%1)").arg(QString::fromUtf8(folder)));

        for (int size : iconSizes) {
            SCOPED_TRACE(size);
            const QString installed = QString::fromStdString(home.file("data")) + QStringLiteral("/icons/hicolor/%1x%1/apps/quillet.png").arg(size);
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

// Two copies installed by the run command, then taken away one after the
// other: each takes its program files and its menu entry with it and leaves
// its notes; the icons go with the last one. An entry an older run command
// wrote under the package's id goes at the next install.
TEST(Desktop, TheUninstallKeepsTheNotesAndTakesEverythingElse)
{
    TempDir home;
    const std::vector<std::string> program = {"quillet", "Quillet.hlp", "translations/quillet_de.qm"};
    const std::vector<std::string> notes = {"ztree.dat", "zoptions.dat", "Text Files/ToDo.txt"};
    for (const std::string& f : program) {
        home.write("Quillet/" + f, "program");
        home.write("Other/" + f, "program");
    }
    home.write("Quillet/.quillet-installed", "quillet\nQuillet.hlp\ntranslations/quillet_de.qm\n");
    // As an install into "." lists them, the last line without its line end.
    home.write("Other/.quillet-installed", "./quillet\n" + home.file("Other/./Quillet.hlp") + "\ntranslations/quillet_de.qm");
    for (const std::string& f : notes)
        home.write("Quillet/" + f, "notes");
    const QString mine = QString::fromStdString(home.file("Quillet")), other = QString::fromStdString(home.file("Other"));
    home.write("data/applications/quillet.desktop", "[Desktop Entry]\nName=Quillet\nTryExec=" + home.file("Quillet/quillet") + "\n");
    ASSERT_EQ(runScript(QStringLiteral("install-desktop.sh"), {mine}, home), 0);
    ASSERT_EQ(runScript(QStringLiteral("install-desktop.sh"), {other}, home), 0);
    ASSERT_EQ(menuEntries(home).size(), 2) << menuEntries(home).join(' ').toStdString();
    const QString icon = QStringLiteral("data/icons/hicolor/48x48/apps/quillet.png");

    {
        // Not while the program runs there: it holds the notebook folder's lock.
        const int fd = ::open(home.file("Quillet").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_NE(runScript(QStringLiteral("run.sh"), {QStringLiteral("--uninstall"), mine}, home), 0);
        ::close(fd);
        EXPECT_TRUE(home.exists("Quillet/quillet"));
    }

    QString errors;
    ASSERT_EQ(runScript(QStringLiteral("run.sh"), {QStringLiteral("--uninstall"), mine}, home, &errors), 0)
        << errors.toStdString();
    for (const std::string& f : program)
        EXPECT_FALSE(home.exists("Quillet/" + f)) << f;
    EXPECT_FALSE(home.exists("Quillet/.quillet-installed"));
    for (const std::string& f : notes)
        EXPECT_EQ(home.read("Quillet/" + f), "notes") << f;
    ASSERT_EQ(menuEntries(home).size(), 1);
    EXPECT_EQ(unescape(readEntry(QString::fromStdString(home.file("data/applications/")) + menuEntries(home)[0])
                           .value(QStringLiteral("TryExec"))),
              other + QStringLiteral("/quillet"));
    EXPECT_TRUE(home.exists(icon.toStdString())); // the other copy's entry shows it

    ASSERT_EQ(runScript(QStringLiteral("run.sh"), {QStringLiteral("--uninstall"), other}, home, &errors), 0)
        << errors.toStdString();
    EXPECT_TRUE(menuEntries(home).isEmpty());
    EXPECT_FALSE(home.exists(icon.toStdString()));
    EXPECT_FALSE(home.exists("Other")); // it held nothing but the program
    EXPECT_TRUE(home.exists("Quillet/ztree.dat"));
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
