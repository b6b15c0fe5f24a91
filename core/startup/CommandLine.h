// The program's own command-line options, taken out before the rest (Qt's
// options, "startmin") goes on to the windows.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool help = false;                   // --help
    bool version = false;                // --version
    std::optional<std::string> notebook; // --notebook DIR or --notebook=DIR, as given
    std::vector<std::string> rest;       // every other argument, in order
    std::string error;                   // one line when the command line cannot be used
};

// Reads the arguments after the program's name. An argument that begins with
// "--" is an option of ours; a lone "--" ends them, and what follows goes to
// rest as it is. Anything else (a single dash, "startmin") goes to rest.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text --help prints: the options, "startmin", and where the notebook is
// kept, with notebookDir (empty when unknown), the folder this start would use.
std::string usageText(const std::string& notebookDir);
