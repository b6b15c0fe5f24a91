// The desktop's trash, as the freedesktop.org trash rules lay it out, for byte
// paths (a name that is not UTF-8 goes in and comes back unchanged):
//   - a file on the file system of the user's data folder goes to the home
//     trash, $XDG_DATA_HOME/Trash (~/.local/share/Trash), by a rename, or by a
//     copy and a delete where a rename cannot cross (a bind mount);
//   - a file elsewhere goes to $topdir/.Trash/$uid when $topdir/.Trash is a
//     sticky folder and no link, else to $topdir/.Trash-$uid, $topdir being
//     the real top (mount point) of its file system; when neither can take it,
//     to the home trash by a copy and a delete;
//   - a trash folder that is a link, or that belongs to another user, is never
//     used.
// Every file goes in with the information file a file manager needs to put
// it back.
#pragma once
#include <string>

enum class TrashOutcome {
    Trashed,      // the file is in a trash now
    NoTrash,      // no trash could take it; it is where it was and could be deleted
    CannotRemove, // its folder does not let it be removed (read-only, another user's): it stays
};

struct TrashResult {
    TrashOutcome outcome = TrashOutcome::NoTrash;
    int error = 0;     // for NoTrash and CannotRemove: the system's reason
    std::string trash; // for Trashed: the trash folder that took it
};

// Moves the file (or link) at the absolute path into a trash. While writes
// are refused (a notebook opened read-only) nothing moves: CannotRemove.
TrashResult moveToTrash(const std::string& path);

// The trash folder in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), without a trailing "/".
std::string homeTrashPath();

// The mount point of the file system that holds the absolute, link-free path
// path, from the system's mount table ("/" when nothing else holds it).
std::string mountPointOf(const std::string& path);
