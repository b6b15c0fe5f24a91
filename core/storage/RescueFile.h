// Text that could not be saved where it belongs when the program had to end
// (a termination signal, the end of the session, a full disk) is kept in a
// rescue file in the user's state folder, and the next start of the same
// notebook is told where it is.
#pragma once
#include "core/platform/FileSystem.h"

#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

// A rescue file that could not be made; the message names the path.
class RescueFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder for rescued text, ending in "/": "$XDG_STATE_HOME/Quillet/" when
// that variable holds an absolute path, else "$HOME/.local/state/Quillet/".
// Empty when neither is known.
std::string rescueFolder();

// Writes bytes (the text of note noteFileName of the notebook in programDir)
// into a new file in rescueFolder(), named by notebook, note and time, and
// records it for takeRescueNotices. Never replaces a file and follows no link.
// Returns the file's path; throws RescueFileError.
std::string rescueNoteText(const std::string& programDir, const std::string& noteFileName, const std::string& bytes,
                           std::time_t when);
// The same with the bytes made piece by piece (a note's text streamed from
// the editor, so that rescuing needs no copy of it).
std::string rescueNoteText(const std::string& programDir, const std::string& noteFileName,
                           const ByteProducer& produce, std::time_t when);

// Writes the tree file's bytes of the notebook in programDir, which could not
// be written in place, into a new rescue file ("..._ztree_<time>.dat"), as
// rescueNoteText does. Returns its path; throws RescueFileError.
std::string rescueTree(const std::string& programDir, const std::string& bytes, std::time_t when);

// Whether a rescue file's path is one of rescueTree's.
bool isRescuedTree(const std::string& path);

// The rescue files recorded for the notebook in programDir (by any of its
// names) that still exist, oldest first; the record is removed, so each is
// told once.
std::vector<std::string> takeRescueNotices(const std::string& programDir);
