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
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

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

// Moves many files into the trash, one after another, as moveToTrash does
// each: what is the same for every file of one folder (its real path, whether
// it lets files go, the trash that takes them, made ready) is found once, and
// the folders are synced once at the end (the destructor) rather than after
// every file. Each information file is still synced before its file moves, so
// a crash never leaves a file in the trash that cannot be put back; a move not
// yet synced at a crash may come undone, the note back in its folder.
//
// Told which files are to move, in order (expect), the mover claims their
// names in the trash some at a time ahead of the moves, writing their
// information files and syncing them together, which on a journalled file
// system costs about what one sync does. A file passed by, or not moved by the
// end, takes its information file back out of the trash; only a crash in
// between can leave one there, naming a file the trash does not hold (file
// managers skip such a file, and emptying the trash removes it).
class TrashMover {
public:
    // How many names are claimed ahead at a time.
    static constexpr size_t ClaimedAhead = 64;

    TrashMover() = default;
    ~TrashMover();
    TrashMover(const TrashMover&) = delete;
    TrashMover& operator=(const TrashMover&) = delete;
    // The files that are likely to be moved, in the order of the moves; a move
    // of another file, or out of order, is as good as without it.
    void expect(std::vector<std::string> paths);
    TrashResult move(const std::string& path);

private:
    struct Folder;
    struct Candidate {
        std::string trash;  // the trash folder
        std::string shown;  // the path its information file names
        bool copy;          // carried over by a copy and a delete
    };
    struct Claim {
        std::string trash;
        std::string name;   // in trash/files, its information file already synced
    };
    // The checks every move makes first, finding the file's status and real
    // path; false with the reason in result when it cannot go.
    bool check(const std::string& given, struct stat& st, std::string& path, TrashResult& result);
    // The trashes the file at path is to try, in order.
    std::vector<Candidate> candidates(const std::string& path, const struct stat& st);
    bool ready(const std::string& trash);
    // A move of given is next: the claims of expected files passed by go, and
    // names are claimed ahead from given on when it has none.
    void passTo(const std::string& given);
    void dropClaim(const std::string& given);

    std::string m_folder;            // the folder of the last file, as given
    std::shared_ptr<Folder> m_plan;  // what was found for it
    std::set<std::string> m_ready;   // trash folders made ready
    std::set<std::string> m_toSync;  // folders a move changed
    std::vector<std::string> m_expected;
    std::unordered_map<std::string, size_t> m_expectedAt;  // where each expected file is in m_expected
    size_t m_nextExpected = 0;
    std::unordered_map<std::string, Claim> m_claims;       // by the path given
};

// The trash folder in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), without a trailing "/".
std::string homeTrashPath();

// The mount point of the file system that holds the absolute, link-free path
// path, from the system's mount table ("/" when nothing else holds it).
std::string mountPointOf(const std::string& path);
