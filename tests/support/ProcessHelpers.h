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
#include <cstdlib>
#include <string>

#include <cstdio>

#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Whether the tests run in CI (CI=true), where every tool they need is
// installed: a case that would be left out elsewhere must run there.
inline bool inCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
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

// Whether a process (pid, or any when 0) holds the lock a running Quillet
// takes on its notebook folder: read from the kernel's list of locks, so
// looking takes nothing away from the program.
inline bool holdsNotebook(const std::string& folder, long long pid = 0)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"
        if (line.find(" FLOCK ") == std::string::npos || line.find(std::string(" ") + id + " ") == std::string::npos)
            continue;
        if (pid == 0 || line.find(" " + std::to_string(pid) + " ") != std::string::npos)
            return true;
    }
    return false;
}
