// Helpers for the tests that run the real program: a byte-for-byte picture of
// a folder to compare before and after, and dropping root for nobody with
// setpriv (root may write anything, so runs that must meet permissions drop it).
#pragma once
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <sys/types.h>
#include <unistd.h>

inline constexpr uid_t nobodyId = 65534; // nobody and nogroup on Debian

// Every file below folder with its bytes (a folder maps to "<dir>", a link to
// "-> target"), so any change anywhere shows.
inline std::map<std::string, std::string> snapshot(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        if (e.is_symlink())
            out[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            out[name] = "<dir>";
        else if (e.path().filename() == "quillet")
            out[name] = "<program>"; // the copy of the program itself
        else {
            std::ifstream in(e.path(), std::ios::binary);
            out[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return out;
}

// The names whose entries differ between two snapshots.
inline std::string differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b)
{
    std::string out;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes)
            out += name + " ";
    for (const auto& [name, bytes] : b)
        if (!a.count(name))
            out += name + " ";
    return out;
}

// The arguments of setpriv that start program with args as nobody.
inline QStringList asNobodyArguments(const QString& program, const QStringList& args = {})
{
    return QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                       QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
        + args;
}

// True when runs as nobody can be made here; otherwise why not.
inline bool canDropRoot(std::string& why)
{
    if (::geteuid() != 0) {
        why = "the tests do not run as root, so they cannot give files to another user";
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        why = "setpriv (util-linux) is not installed";
        return false;
    }
    if (QProcess::execute(QStringLiteral("setpriv"), asNobodyArguments(QStringLiteral("true"))) != 0) {
        why = "setpriv cannot drop root on this machine";
        return false;
    }
    return true;
}
