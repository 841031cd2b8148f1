// Windows file names: which texts a folder can hold as a name, and when two texts name one file.
#pragma once

#include <string>
#include <vector>

// The code points of UTF-8 text; a byte that starts no valid sequence becomes U+FFFD.
std::u32string CodePoints(const std::string& utf8);

// Whether `c` is a C0 or C1 control character or DEL.
bool IsControlCharacter(char32_t c);

// `text` with its control characters written as \u escapes, so that it prints on one line.
std::string OneLine(const std::string& text);

// "U+000A".
std::string CodePointName(char32_t c);

// Why `name` (UTF-8) cannot be a file's name in a Windows folder, e.g. "is not a bare Windows file
// name: it contains '\\'"; empty when it can.
std::string BareFileNameFault(const std::string& name);

// Why `name` cannot name a file below a folder: bare file names (as above) joined by '\\' or '/',
// at most kMaxNameLevels of them (format/release_layout.h); empty when it can.
std::string NameBelowFolderFault(const std::string& name);

// The UTF-16 units Windows stores the name (UTF-8) in: a character past U+FFFF takes two.
size_t Utf16Units(const std::string& name);

// Why a file the program writes cannot have `name` (UTF-8) as its last level, although Windows
// would take the name itself: the program writes each file first under a temporary name beside
// it, longer by kTemporaryNameAddedUnits (format/temporary_name.h), which must fit the limit too;
// empty when it can.
std::string WrittenNameFault(const std::string& name);

// The levels of such a name: "plugin/a.tpm" and "plugin\\a.tpm" give "plugin", "a.tpm".
std::vector<std::string> NameLevels(const std::string& name);

// The name as Windows compares it: SameFileName(a, b) is FoldedFileName(a) == FoldedFileName(b).
std::u32string FoldedFileName(const std::string& name);

// Whether Windows takes the two names for one file: letters compared as NTFS compares them
// (format/file_name_case.h), upper-cased by Unicode's simple mappings within the Basic
// Multilingual Plane; characters past it, and letters whose upper case is two (ß), as they are.
bool SameFileName(const std::string& a, const std::string& b);

// Whether `name` is some text followed by `extension` (ASCII, with its dot), ignoring case.
bool HasExtension(const std::string& name, const std::string& extension);
