// The game directory's files as installation and removal leave them: reading and writing whole
// files, their attributes, free space, and what other processes hold open. Paths are UTF-8.
#pragma once

#include <map>
#include <string>
#include <vector>

// A name or path as Windows compares them, letter case aside (ASCII letters, as in the names here).
std::string Lower(std::string text);
// The same name in upper case, as Windows finds it all the same (ASCII letters only).
std::string Upper(std::string text);
// Bytes unlike any payload's, the same for the same seed and size.
std::string OtherBytes(const std::string& seed, size_t size);
bool ReadBytes(const std::string& path, std::string& bytes);
bool WriteBytes(const std::string& path, const std::string& bytes);
// A file or an empty directory.
bool RemoveEntry(const std::string& path);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsReadOnly(const std::string& path);
bool MakeReadOnly(const std::string& path);
// Every file in a directory by name, with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& directory);
// A link at `link` to the directory `target`, made by the Unix side's `ln -s`.
bool MakeLink(const std::string& target, const std::string& link);
// Whether a link to a folder stands at `path` (a reparse point, as Wine shows one).
bool IsLinkToFolder(const std::string& path);
// A named pipe (a FIFO) at `path`, made by the Unix side's `mkfifo`.
bool MakePipe(const std::string& path);
// Whether a pipe or a device stands at `path` (Wine gives no attributes of one).
bool IsPipe(const std::string& path);
// The names of the entries that match a pattern such as DIR\*.installing.
std::vector<std::string> NamesMatching(const std::string& pattern);
// Bytes the caller may still write on the drive of `directory`.
unsigned long long FreeSpace(const std::string& directory);
// Another process holds the file open without sharing: even a reader that shares everything is
// turned away.
bool IsHeldWithoutSharing(const std::string& path);
// The system itself refuses to open the file for writing (access denied).
bool IsWriteRefused(const std::string& path);
// Whether a path holds a character whose trail byte in code page 936 is '\'.
bool HasBackslashTrailByte(const std::string& path);
