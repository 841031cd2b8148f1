/*
 * Converts and splits full paths as text alone, counting in wchar_t units and taking only the
 * backslash as separator.
 */
#include "platform/paths/pure/path_forms.h"

namespace {
bool StartsWith(const WideText& text, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.length() || text.c_str()[i] != prefix[i]) return false;
  return true;
}
}  // namespace

size_t DirectoryLength(const wchar_t* path) {
  size_t length = 0;
  for (size_t at = 0; path[at]; ++at)
    if (path[at] == L'\\') length = at;
  return length;
}

WideText ExtendedLengthForm(const WideText& path) {
  WideText form;
  // Tested first, since an extended path starts with two backslashes as well and would be taken
  // for a network path.
  if (StartsWith(path, L"\\\\?\\"))
    form.Append(path);
  else if (StartsWith(path, L"\\\\"))  // \\server\share becomes \\?\UNC\server\share
    form.Append(L"\\\\?\\UNC").Append(path.c_str() + 1);
  else
    form.Append(L"\\\\?\\").Append(path);
  return form;
}

WideText PlainForm(const WideText& path) {
  WideText plain;
  if (StartsWith(path, L"\\\\?\\UNC\\"))
    plain.Append(L"\\").Append(path.c_str() + 7);  // \\?\UNC\server becomes \\server
  else if (StartsWith(path, L"\\\\?\\"))
    plain.Append(path.c_str() + 4);
  else
    plain.Append(path);
  return plain;
}

size_t FirstNameBelow(const WideText& path, const WideText& folder) {
  if (!folder.empty() && folder.length() < path.length() && StartsWith(path, folder.c_str()))
    return folder.length();
  const size_t directory = DirectoryLength(path.c_str());
  // Gives the start of the bare name: C:\a\b.txt has its last backslash at 4, so 5. A directory
  // length of 0 has two meanings: \b.txt gives 1, b.txt gives 0.
  return directory == 0 && path.c_str()[0] != L'\\' ? 0 : directory + 1;
}

size_t NameEnd(const wchar_t* path, size_t at) {
  while (path[at] && path[at] != L'\\') ++at;
  return at;
}
