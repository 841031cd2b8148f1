#include "platform/process/pure/command_line.h"

#include <stddef.h>

namespace {
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Paths compare as Windows compares names: letter case and the separator's form aside.
wchar_t Folded(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c - L'A' + L'a');
  return c == L'/' ? L'\\' : c;
}

size_t LengthOf(const wchar_t* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

// Whether the first `length` characters of `name` are the last ones of `path`'s first
// `pathLength`.
bool EndsWith(const wchar_t* path, size_t pathLength, const wchar_t* name, size_t length) {
  if (length == 0 || length > pathLength) return false;
  const wchar_t* tail = path + pathLength - length;
  for (size_t i = 0; i < length; ++i)
    if (Folded(name[i]) != Folded(tail[i])) return false;
  return true;
}

// The same, the name starting at one of the path's folders.
bool EndsPath(const wchar_t* name, size_t length, const wchar_t* path, size_t pathLength) {
  return EndsWith(path, pathLength, name, length) &&
         (length == pathLength || Folded(path[pathLength - length - 1]) == L'\\');
}

bool NamesProgram(const wchar_t* name, size_t length, const wchar_t* executablePath) {
  const size_t pathLength = LengthOf(executablePath);
  if (EndsPath(name, length, executablePath, pathLength)) return true;
  const wchar_t kExtension[] = L".exe";
  const size_t extensionLength = sizeof kExtension / sizeof kExtension[0] - 1;
  return pathLength > extensionLength &&
         EndsWith(executablePath, pathLength, kExtension, extensionLength) &&
         EndsPath(name, length, executablePath, pathLength - extensionLength);
}

const wchar_t* UnquotedNameEnd(const wchar_t* commandLine, const wchar_t* executablePath) {
  const wchar_t* firstBlank = nullptr;
  const wchar_t* longest = nullptr;
  for (const wchar_t* at = commandLine;; ++at) {
    if (*at && !IsBlank(*at)) continue;
    if (!firstBlank) firstBlank = at;
    if (NamesProgram(commandLine, static_cast<size_t>(at - commandLine), executablePath))
      longest = at;
    if (!*at) break;
  }
  return longest ? longest : firstBlank;
}
}  // namespace

const wchar_t* ArgumentsAfterProgramName(const wchar_t* commandLine,
                                         const wchar_t* executablePath) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    // A quoted name ends at the next quote, blanks and all.
    for (++at; *at && *at != L'"'; ++at) {
    }
    if (*at) ++at;
  } else {
    at = UnquotedNameEnd(commandLine, executablePath);
  }
  while (IsBlank(*at)) ++at;
  return at;
}
