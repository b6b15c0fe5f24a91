// The desktop's trash (the freedesktop.org trash: "files/" and "info/" under
// $XDG_DATA_HOME/Trash, or ".Trash-<uid>" at the top of another file system),
// for byte paths: a name that is not UTF-8 goes in and comes back unchanged.
#pragma once
#include <string>

// Moves the file at the absolute path into the trash of its file system, with
// the information file a file manager needs to put it back. False when no
// trash could take it; the file is then where it was.
bool moveToTrash(const std::string& path);

// The trash folder in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), without a trailing "/".
std::string homeTrashPath();
