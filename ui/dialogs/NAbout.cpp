/*
 * Turns an address into a started browser. OpenHomePage hands the address to one lasting launcher,
 * whose Open asks its lookup for a command while it holds none, reduces a registry command line to
 * a program path, and starts the result.
 */
#include "ui/dialogs/NAbout.h"

#include "platform/NBrowser.h"

#include <algorithm>
#include <utility>

std::string BrowserPathFromCommand(const std::string& CommandLine)
{
    std::string Path = CommandLine;
    Path.erase(std::remove(Path.begin(), Path.end(), '"'), Path.end());
    const auto Dot = Path.rfind('.');
    if (Dot != std::string::npos)
        Path = Path.substr(0, Dot) + ".EXE";
    return Path;
}

std::string HtmlCommandFromClasses(const TReadDefaultValue& Read)
{
    const TKeyValue Type = Read("\\.html");
    // An empty type name would put two backslashes before "shell" in the next key, naming no type.
    if (Type.State != TKeyValue::Found || Type.Value.empty())
        return {};
    // A type without a "shell\open\command" key reads as no command, so the
    // next click looks again rather than keeping something unusable.
    const TKeyValue Command = Read("\\" + Type.Value + "\\shell\\open\\command");
    if (Command.State != TKeyValue::Found)
        return {};
    return Command.Value;
}

TBrowserLookup SystemBrowserLookup()
{
    TBrowserLookup Lookup;
    Lookup.HtmlOpenCommand = &HtmlOpenCommand;
    // Must override the default of true, or Open would turn /home/u/.local/bin/opener into
    // /home/u/.EXE.
    Lookup.IsCommandLine = false;
    Lookup.StartDetached = &StartDetached;
    return Lookup;
}

TBrowserLauncher::TBrowserLauncher(TBrowserLookup Lookup) : FLookup(std::move(Lookup)) {}

void TBrowserLauncher::Open(const std::string& Address)
{
    // Calling an empty std::function throws, so both callbacks are tested before use.
    if (FBrowserCommand.empty() && FLookup.HtmlOpenCommand) {
        if (const auto Command = FLookup.HtmlOpenCommand())
            FBrowserCommand = FLookup.IsCommandLine ? BrowserPathFromCommand(*Command) : *Command;
    }
    if (!FBrowserCommand.empty() && FLookup.StartDetached)
        FLookup.StartDetached(FBrowserCommand, Address); // the outcome is deliberately ignored
}

void OpenHomePage(const std::string& Address)
{
    // Built on the first call, not at program start.
    static TBrowserLauncher Launcher(SystemBrowserLookup());
    Launcher.Open(Address);
}
