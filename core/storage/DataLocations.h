// The data locations: the program's folder, where the help file is looked for,
// and the notebook's folder, where the notes, the tree, the options, the
// rescue files and the lock of the single-instance guard are kept. The
// notebook is beside the program when that folder can be written or already
// holds one; otherwise it is the user's data folder, or the one named with
// --notebook.
#pragma once
#include <optional>
#include <string>

struct DataLocations {
    std::string programDir;    // the executable's folder; ends in exactly one separator
    std::string notebookDir;   // the notebook's folder; ends in exactly one separator
    std::string textFilesPath; // notebookDir + "Text Files/"; a note's path is this + its fileName
    std::string optionsPath;   // notebookDir + "zoptions.dat"
    std::string treePath;      // notebookDir + "ztree.dat"
    std::string helpPath;      // the help file: beside the program, or in the installed data folder
};

// The locations for a notebook kept in the program folder (which must end in separator).
DataLocations locationsFor(const std::string& programDir, char separator = '/');

// The locations for a program folder and a notebook folder (both ending in
// "/"). The help file is programDir + "Quillet.hlp" or, when that is missing
// and the installed one exists, <programDir>/../share/quillet/Quillet.hlp.
DataLocations locationsFor(const std::string& programDir, const std::string& notebookDir);

// What decides where the notebook is kept when no folder is named for it.
struct NotebookFacts {
    std::string programDir;              // ends in "/"
    bool programDirWritable = false;     // this user may write the program folder
    bool programDirHoldsNotebook = false; // a tree file is beside the program
    std::optional<std::string> dataHome; // $XDG_DATA_HOME; nullopt when unset
    std::string home;                    // the home folder; empty when unknown
    std::string currentDir;              // the current folder, for a relative --notebook
    // The program is installed in a system folder (/usr/bin and its kin, or
    // any folder with the installed data folder ../share/quillet/ beside it):
    // no notebook is ever made or used there, root's included.
    bool programDirIsSystem = false;
};

// The notebook folder, ending in "/": the folder named with --notebook
// (named, empty when none; relative to the current folder), else the program
// folder when it can be written or holds a notebook and is no system folder,
// else $XDG_DATA_HOME/Quillet/
// (~/.local/share/Quillet/ when that is unset, empty or not absolute). Empty
// when there is no home folder to derive it from.
std::string notebookFolder(const NotebookFacts& facts, const std::string& named);

// The facts above for this process and the program folder programDir. For
// root, a home or data folder that belongs to another user (sudo keeps the
// user's) is not taken: root's notebook goes to root's own data folder.
NotebookFacts currentNotebookFacts(const std::string& programDir);

// Whether programDir (ending in "/") is a folder programs are installed in.
bool isSystemProgramFolder(const std::string& programDir);

// The program folder as derived on Windows from the whole command line (quoted
// or not, with or without arguments); ends in a backslash.
std::string programDirFromCommandLine(const std::string& commandLine);

// Why the notebook must be opened read-only, as the message for the user, or
// empty when it may be written: the tree file could not be opened for reading
// (treeOpenError, from TreeLoad::openError; locked by another program, no
// permission), or the tree file or the notebook folder cannot be written.
std::string notebookReadOnlyReason(const DataLocations& locations, int treeOpenError);
