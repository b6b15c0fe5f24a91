// The About box's link: finding the program that opens web pages and starting
// it with the home page address. Free of widgets, and every system call goes
// through TBrowserLookup, so each way the lookup can fail is testable.
#pragma once
#include <functional>
#include <optional>
#include <string>

// Reduces the command line registered for .html files to the program to start:
// every double quote is removed, then everything from the last "." on becomes
// ".EXE". A quoted C:\...\browser.exe followed by -url and a quoted %1 thus
// gives C:\...\browser.EXE. A "." inside an argument cuts there instead (and
// the path is wrong); a command line without any "." is used whole.
std::string BrowserPathFromCommand(const std::string& CommandLine);

// One read of a key's default (unnamed) value under the registry's classes
// root, the key opened without being created.
struct TKeyValue {
    enum TState { Found, Missing, Failed };
    TState State = Missing; // Missing: no such key or no default value
    std::string Value;
};
using TReadDefaultValue = std::function<TKeyValue(const std::string& Key)>;

// The command line that opens .html files, read from the registry: the file
// type named by "\.html", then that type's "\shell\open\command". Empty when a
// key or value is missing, the type name is empty, or a read fails.
std::string HtmlCommandFromClasses(const TReadDefaultValue& Read);

// What opening the home page needs from the system; tests put in their own.
struct TBrowserLookup {
    // The system's command for opening .html files; nullopt when there is none.
    std::function<std::optional<std::string>()> HtmlOpenCommand;
    // True when that command is a registry command line (a quoted path with
    // arguments) that BrowserPathFromCommand reduces to a program. The Linux
    // answer is already the bare path of a program, and cutting it at a "."
    // would break one kept in a folder such as ~/.local/bin.
    bool IsCommandLine = true;
    // Starts Program with Argument as its only argument, without a shell.
    std::function<bool(const std::string& Program, const std::string& Argument)> StartDetached;
};

// This system's lookup: the desktop's URL opener (platform/NBrowser.h).
TBrowserLookup SystemBrowserLookup();

// Holds the browser once found (BrowserCommand) and starts it on request.
class TBrowserLauncher {
public:
    explicit TBrowserLauncher(TBrowserLookup Lookup);

    // Looks the browser up while none is known, then starts it with Address as
    // its only argument. Nothing is reported: a failed lookup leaves
    // BrowserCommand empty so the next call looks again, and a browser that
    // fails to start is kept and tried again next time.
    void Open(const std::string& Address);

    const std::string& BrowserCommand() const { return FBrowserCommand; }

private:
    TBrowserLookup FLookup;
    std::string FBrowserCommand;
};

// The link of the About box: one launcher over the system lookup for the whole
// run, so the browser found at the first click serves every later one.
void OpenHomePage(const std::string& Address);
