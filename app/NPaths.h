// The data locations: everything lives beside the executable.
#pragma once
#include <string>

struct TDataLocations {
    std::string ProgramDir;    // ends in exactly one separator
    std::string TextFilesPath; // ProgramDir + "Text Files/"; a note's path is this + its FileName
    std::string OptionsPath;   // ProgramDir + "zoptions.dat"
    std::string TreePath;      // ProgramDir + "ztree.dat"
    std::string HelpPath;      // ProgramDir + "Quillet.hlp"
};

// The locations for a program folder (which must end in Separator).
TDataLocations LocationsFor(const std::string& ProgramDir, char Separator = '/');

// The program folder as derived on Windows from the whole command line (quoted
// or not, with or without arguments); ends in a backslash.
std::string ProgramDirFromCommandLine(const std::string& CommandLine);
