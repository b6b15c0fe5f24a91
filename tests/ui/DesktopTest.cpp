// Quillet on the Linux desktop: the menu entry and icons the install step puts
// into the user's data folder, and the icon the windows carry.
#include "support/TempDir.h"

#include "app/NPaths.h"
#include "storage/NOptions.h"
#include "ui/WCommon.h"
#include "ui/main/WMain.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const int IconSizes[] = {16, 32, 48, 64, 128};

QString SourceDir()
{
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../.."));
}

// A desktop entry's string value as a desktop reads it: \s, \n, \t, \r, \\.
QString Unescape(const QString& Value)
{
    QString Out;
    for (qsizetype I = 0; I < Value.size(); ++I) {
        if (Value[I] != u'\\' || I + 1 == Value.size()) {
            Out += Value[I];
            continue;
        }
        const QChar C = Value[++I];
        Out += C == u's' ? QChar(u' ') : C == u'n' ? QChar(u'\n') : C == u't' ? QChar(u'\t') : C == u'r' ? QChar(u'\r') : C;
    }
    return Out;
}

// The arguments of an Exec value: blanks separate them, double quotes group
// them, inside quotes a backslash takes the next " ` $ or \ literally, and
// "%%" anywhere is a percent sign.
QStringList ExecArgs(const QString& Value)
{
    const QString S = Unescape(Value);
    QStringList Args;
    QString Arg;
    bool Quoted = false, InArg = false;
    for (qsizetype I = 0; I < S.size(); ++I) {
        const QChar C = S[I];
        if (C == u'%' && I + 1 < S.size() && S[I + 1] == u'%') {
            Arg += C;
            ++I;
            InArg = true;
        } else if (Quoted) {
            if (C == u'\\' && I + 1 < S.size() && QStringLiteral("\"`$\\").contains(S[I + 1]))
                Arg += S[++I];
            else if (C == u'"')
                Quoted = false;
            else
                Arg += C;
        } else if (C == u' ') {
            if (InArg)
                Args << Arg;
            Arg.clear();
            InArg = false;
        } else if (C == u'"') {
            Quoted = InArg = true;
        } else {
            Arg += C;
            InArg = true;
        }
    }
    if (InArg)
        Args << Arg;
    return Args;
}

QMap<QString, QString> ReadEntry(const QString& Path)
{
    QFile F(Path);
    QMap<QString, QString> Keys;
    if (!F.open(QIODevice::ReadOnly))
        return Keys;
    for (const QByteArray& Line : F.readAll().split('\n')) {
        const qsizetype Eq = Line.indexOf('=');
        if (Eq > 0)
            Keys[QString::fromUtf8(Line.left(Eq))] = QString::fromUtf8(Line.mid(Eq + 1));
    }
    return Keys;
}

TEST(Desktop, TheEntryStartsTheInstalledProgramWhateverItsFolderIsCalled)
{
    const char* Folders[] = {"Quillet", "My Notes", "50% done", "a \"quoted\" $HOME `x`", "back\\slash & it's;#(*)",
                             "tab\there", "Notizbücher"};
    for (const char* Folder : Folders) {
        SCOPED_TRACE(Folder);
        TTempDir Home;
        const QString Dest = QString::fromStdString(Home.Path()) + QString::fromUtf8(Folder);
        const QString Data = QString::fromStdString(Home.Path()) + QStringLiteral("data");
        ASSERT_TRUE(QDir().mkpath(Dest));

        QProcess Install;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Data);
        Install.setProcessEnvironment(Env);
        Install.start(QStringLiteral("bash"), {SourceDir() + QStringLiteral("/scripts/install-desktop.sh"), Dest});
        ASSERT_TRUE(Install.waitForFinished(30000));
        ASSERT_EQ(Install.exitCode(), 0) << Install.readAllStandardError().toStdString();

        const QString EntryPath = Data + QStringLiteral("/applications/quillet.desktop");
        const auto Entry = ReadEntry(EntryPath);
        const QString Program = Dest + QStringLiteral("/quillet");
        EXPECT_EQ(ExecArgs(Entry.value(QStringLiteral("Exec"))), QStringList{Program})
            << Entry.value(QStringLiteral("Exec")).toStdString();
        EXPECT_EQ(Unescape(Entry.value(QStringLiteral("TryExec"))), Program);
        EXPECT_EQ(Entry.value(QStringLiteral("Icon")), QStringLiteral("quillet"));
        EXPECT_EQ(Entry.value(QStringLiteral("Name")), QStringLiteral("Quillet"));

        for (int Size : IconSizes) {
            SCOPED_TRACE(Size);
            const QString Installed = Data + QStringLiteral("/icons/hicolor/%1x%1/apps/quillet.png").arg(Size);
            const QImage Icon(Installed);
            ASSERT_FALSE(Icon.isNull()) << Installed.toStdString();
            EXPECT_EQ(Icon.size(), QSize(Size, Size));
        }

        const QString Validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!Validator.isEmpty()) {
            QProcess Validate;
            Validate.start(Validator, {EntryPath});
            ASSERT_TRUE(Validate.waitForFinished(30000));
            EXPECT_EQ(Validate.exitCode(), 0) << Validate.readAllStandardOutput().toStdString();
        }
    }
}

TEST(Desktop, TheInstalledIconsAreTheProgramsOwnPictures)
{
    for (int Size : IconSizes) {
        SCOPED_TRACE(Size);
        const QImage Png = QImage(SourceDir() + QStringLiteral("/resources/icons/quillet%1.png").arg(Size))
                               .convertToFormat(QImage::Format_ARGB32);
        const QImage Xpm = QImage(QStringLiteral(":/icons/quillet%1.xpm").arg(Size)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(Png.isNull());
        EXPECT_EQ(Png, Xpm);
    }
}

TEST(Desktop, WindowsCarryTheIconInEverySize)
{
    TTempDir Dir;
    TOptions Options = DefaultOptions({{0, 0, 1024, 768}, "dd/mm/yyyy", "hh:nn:ss"});
    TFMain W(LocationsFor(Dir.Path()), Options, {});
    for (const QIcon& Icon : {ProgramIcon(), W.windowIcon()}) {
        QList<QSize> Sizes = Icon.availableSizes();
        std::sort(Sizes.begin(), Sizes.end(), [](QSize A, QSize B) { return A.width() < B.width(); });
        EXPECT_EQ(Sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
        EXPECT_EQ(Icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
                  QImage(QStringLiteral(":/icons/quillet32.xpm")).convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace
