/*
 * Finds the program that opens web pages, remembers it and starts it with an address. openHomePage
 * passes each click to one launcher, which asks its injected lookup for a command while it has
 * none and cuts that command down to a path only if the lookup calls it a command line. The
 * registry helpers get their reader as a parameter and take no part in the system lookup.
 */
#include "core/about/BrowserLauncher.h"

#include "core/platform/UrlOpener.h"

#include <algorithm>
#include <utility>

std::string browserPathFromCommand(const std::string& commandLine)
{
    std::string path = commandLine;
    path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
    const auto dot = path.rfind('.');
    if (dot != std::string::npos)
        path = path.substr(0, dot) + ".EXE";
    return path;
}

std::string htmlCommandFromClasses(const ReadDefaultValue& read)
{
    // If .html names the type "htmlfile", the second read goes to "\htmlfile\shell\open\command".
    const RegistryValue type = read("\\.html");
    if (type.state != RegistryValue::Found || type.value.empty())
        return {};
    // A type without a "shell\open\command" key reads as no command, so the
    // next click looks again rather than keeping something unusable.
    const RegistryValue command = read("\\" + type.value + "\\shell\\open\\command");
    if (command.state != RegistryValue::Found)
        return {};
    return command.value;
}

BrowserLookup systemBrowserLookup()
{
    BrowserLookup lookup;
    lookup.htmlOpenCommand = &htmlOpenCommand;
    lookup.isCommandLine = false;
    lookup.startDetached = &startDetached;
    return lookup;
}

BrowserLauncher::BrowserLauncher(BrowserLookup lookup) : m_lookup(std::move(lookup)) {}

void BrowserLauncher::open(const std::string& address)
{
    if (m_browserCommand.empty() && m_lookup.htmlOpenCommand) {
        if (const auto command = m_lookup.htmlOpenCommand())
            m_browserCommand = m_lookup.isCommandLine ? browserPathFromCommand(*command) : *command;
    }
    if (!m_browserCommand.empty() && m_lookup.startDetached)
        m_lookup.startDetached(m_browserCommand, address); // the outcome is deliberately ignored
}

void openHomePage(const std::string& address)
{
    static BrowserLauncher launcher(systemBrowserLookup());
    launcher.open(address);
}
