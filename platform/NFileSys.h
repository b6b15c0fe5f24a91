// The few file-system calls the storage code makes outside the record file,
// kept here so that they are the only ones to port.
#pragma once
#include <string>

// Anything at the path counts, a dangling link included, so a name found free
// never replaces something already there.
bool PathExists(const std::string& Path);

// Removes a file (never a folder); the outcome is for callers that care.
bool RemoveFile(const std::string& Path);

// Puts From in place of To in one step. Returns 0, or the system's error code.
int ReplaceFile(const std::string& From, const std::string& To);

// Makes a rename inside the folder of Path durable. Failures are ignored: some
// file systems cannot sync a folder, and the rename has happened either way.
void SyncFolderOf(const std::string& Path);

// Creates every missing folder along the folder part of Path (byte path).
// Failures are not reported here; the write that follows reports them.
void MakeFoldersOf(const std::string& Path);
