/*
 * Sorts the program's arguments into its own options and the rest, and builds the help text. The
 * parser walks the list once from left to right and fills one result on the way, so a later
 * --notebook replaces an earlier one, while the first error ends the walk. A result with an error
 * still holds what was read before it, so error tells a complete result from a partial one.
 */
#include "core/startup/CommandLine.h"

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine c;
    const std::string notebookOption = "--notebook";
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            c.rest.insert(c.rest.end(), args.begin() + std::ptrdiff_t(i) + 1, args.end());
            break;
        }
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            c.rest.push_back(arg);
        } else if (arg == "--help") {
            c.help = true;
        } else if (arg == "--version") {
            c.version = true;
        } else if (arg == notebookOption || arg.compare(0, notebookOption.size() + 1, notebookOption + "=") == 0) {
            // The test above covers 11 characters, the "=" included, so "--notebooks" is not taken
            // for this option and ends as unrecognized.
            std::string dir;
            if (arg == notebookOption) {
                // The next argument is the folder whatever it begins with, and ++i keeps the loop
                // from reading it again. With no argument left, dir stays empty and gives the
                // error below.
                if (i + 1 < args.size())
                    dir = args[++i];
            } else {
                dir = arg.substr(notebookOption.size() + 1);
            }
            if (dir.empty()) {
                c.error = "option '--notebook' needs a folder";
                return c;
            }
            c.notebook = dir;
        } else {
            c.error = "unrecognized option '" + arg + "'";
            return c;
        }
    }
    return c;
}

std::string usageText(const std::string& notebookDir)
{
    std::string text = "Usage: quillet [--notebook DIR] [startmin]\n"
                       "A notes organiser: a tree of notes, each kept as a plain text file.\n"
                       "\n"
                       "  --notebook DIR  open the notebook in the folder DIR, created if missing\n"
                       "  startmin        start minimised\n"
                       "  --help          show this help and exit\n"
                       "  --version       show the version and exit\n"
                       "\n"
                       "Without --notebook, the notebook is kept beside the program when that folder\n"
                       "can be written or already holds a notebook (ztree.dat) and is no system folder\n"
                       "(such as /usr/bin), and otherwise in $XDG_DATA_HOME/Quillet/\n"
                       "(~/.local/share/Quillet/), created on the first start.\n";
    if (!notebookDir.empty())
        text += "This start would use: " + notebookDir + "\n";
    return text;
}
