// The About box's link: finding the program that opens web pages and starting
// it with the home page address. Free of widgets, and every system call goes
// through BrowserLookup, so each way the lookup can fail is testable.
#pragma once
#include <functional>
#include <optional>
#include <string>

// Reduces the command line registered for .html files to the program to start:
// every double quote is removed, then everything from the last "." on becomes
// ".EXE". A quoted C:\...\browser.exe followed by -url and a quoted %1 thus
// gives C:\...\browser.EXE. A "." inside an argument cuts there instead (and
// the path is wrong); a command line without any "." is used whole.
std::string browserPathFromCommand(const std::string& commandLine);

// One read of a key's default (unnamed) value under the registry's classes
// root, the key opened without being created.
struct RegistryValue {
    enum Presence { Found, Missing, Failed };
    Presence state = Missing; // Missing: no such key or no default value
    std::string value;
};
using ReadDefaultValue = std::function<RegistryValue(const std::string& key)>;

// The command line that opens .html files, read from the registry: the file
// type named by "\.html", then that type's "\shell\open\command". Empty when a
// key or value is missing, the type name is empty, or a read fails.
std::string htmlCommandFromClasses(const ReadDefaultValue& read);

// What opening the home page needs from the system; tests put in their own.
struct BrowserLookup {
    // The system's command for opening .html files; nullopt when there is none.
    std::function<std::optional<std::string>()> htmlOpenCommand;
    // True when that command is a registry command line (a quoted path with
    // arguments) that browserPathFromCommand reduces to a program. The Linux
    // answer is already the bare path of a program, and cutting it at a "."
    // would break one kept in a folder such as ~/.local/bin.
    bool isCommandLine = true;
    // Starts program with argument as its only argument, without a shell.
    std::function<bool(const std::string& program, const std::string& argument)> startDetached;
};

// This system's lookup: the desktop's URL opener (core/platform/UrlOpener.h).
BrowserLookup systemBrowserLookup();

// Holds the browser once found (browserCommand) and starts it on request.
class BrowserLauncher {
public:
    explicit BrowserLauncher(BrowserLookup lookup);

    // Looks the browser up while none is known, then starts it with address as
    // its only argument. Nothing is reported: a failed lookup leaves
    // browserCommand empty so the next call looks again, and a browser that
    // fails to start is kept and tried again next time.
    void open(const std::string& address);

    const std::string& browserCommand() const { return m_browserCommand; }

private:
    BrowserLookup m_lookup;
    std::string m_browserCommand;
};

// The link of the About box: one launcher over the system lookup for the whole
// run, so the browser found at the first click serves every later one.
void openHomePage(const std::string& address);
