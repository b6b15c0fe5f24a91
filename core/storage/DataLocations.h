// The data locations: everything lives beside the executable.
#pragma once
#include <string>

struct DataLocations {
    std::string programDir;    // ends in exactly one separator
    std::string textFilesPath; // programDir + "Text Files/"; a note's path is this + its fileName
    std::string optionsPath;   // programDir + "zoptions.dat"
    std::string treePath;      // programDir + "ztree.dat"
    std::string helpPath;      // programDir + "Quillet.hlp"
};

// The locations for a program folder (which must end in separator).
DataLocations locationsFor(const std::string& programDir, char separator = '/');

// The program folder as derived on Windows from the whole command line (quoted
// or not, with or without arguments); ends in a backslash.
std::string programDirFromCommandLine(const std::string& commandLine);

// Why the notebook must be opened read-only, as the message for the user, or
// empty when it may be written: the tree file could not be opened for reading
// (treeOpenError, from TreeLoad::openError; locked by another program, no
// permission), or the tree file or the program folder cannot be written.
std::string notebookReadOnlyReason(const DataLocations& locations, int treeOpenError);
