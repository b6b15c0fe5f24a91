#include "app/NPaths.h"

TDataLocations LocationsFor(const std::string& ProgramDir, char Separator)
{
    TDataLocations L;
    L.ProgramDir = ProgramDir;
    L.TextFilesPath = ProgramDir + "Text Files" + Separator;
    L.OptionsPath = ProgramDir + "zoptions.dat";
    L.TreePath = ProgramDir + "ztree.dat";
    L.HelpPath = ProgramDir + "Quillet.hlp";
    return L;
}

std::string ProgramDirFromCommandLine(const std::string& CommandLine)
{
    std::string S = CommandLine;

    // Cutting right after the first ".exe" drops a closing quote and every
    // argument together; the first one counts even inside a folder name.
    std::string Lower = S;
    for (char& C : Lower)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    if (const size_t P = Lower.find(".exe"); P != std::string::npos)
        S.erase(P + 4);

    if (!S.empty() && S.front() == '"')
        S.erase(0, 1);
    if (!S.empty() && S.back() == '"')
        S.pop_back();

    // The folder keeps its backslash only when it is a root ("C:\") or when
    // the separator follows another one.
    std::string Folder;
    if (const size_t I = S.find_last_of("\\:"); I != std::string::npos) {
        if (I > 0 && S[I] == '\\' && S[I - 1] != ':' && S[I - 1] != '\\')
            Folder = S.substr(0, I);
        else
            Folder = S.substr(0, I + 1);
    }
    if (Folder.empty() || Folder.back() != '\\')
        Folder += '\\';
    return Folder;
}
