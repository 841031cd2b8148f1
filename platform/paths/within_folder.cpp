#include "platform/paths/within_folder.h"

#include "platform/handles/owned_handle.h"
#include "platform/paths/program_folder.h"
#include "platform/paths/pure/path_forms.h"
#include "platform/paths/pure/refusals.h"
#include "platform/text/utf16.h"

namespace {
// The path checked lies in the program's folder (not elsewhere, as in a test).
bool InProgramFolder(const WideText& path) {
  return FirstNameBelow(path, ProgramFolder()) == ProgramFolder().length();
}

// Whether an open file is where its path says, below the program's folder: its final path is the
// folder's final path and then the same names, letter case aside. A link anywhere below the folder
// leads elsewhere (under Wine, a link to a file shows no reparse point at all).
bool IsWhereItsPathSays(HANDLE file, const WideText& path) {
  const WideText& folder = ProgramFolderFinalPath();
  if (folder.empty() || !InProgramFolder(path)) return true;
  const bool separated = folder.c_str()[folder.length() - 1] == L'\\';
  WideText expected;
  expected.Append(folder).Append(path.c_str() + ProgramFolder().length() - (separated ? 0 : 1));
  const WideText final = FinalPathOf(file);
  // Wine cannot name a path longer than MAX_PATH: there the walk's look at each name stands alone.
  if (final.empty()) return true;
  return CompareStringOrdinal(final.c_str(), static_cast<int>(final.length()), expected.c_str(),
                              static_cast<int>(expected.length()), TRUE) == CSTR_EQUAL;
}

// An open file's attributes, or INVALID_FILE_ATTRIBUTES. (GetFileInformationByHandle asks the
// volume too, which takes Wine hundreds of microseconds.)
DWORD AttributesOf(HANDLE file) {
  FILE_BASIC_INFO basic;
  return GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)
             ? basic.FileAttributes
             : INVALID_FILE_ATTRIBUTES;
}

// Why an opened file may not be used: it is a pipe or a device, it is a link itself, or it is not
// where its path says (a link on its way that the walk could not see, or that appeared after it).
DWORD HandleRefusal(HANDLE file, const WideText& path) {
  if (GetFileType(file) != FILE_TYPE_DISK) return kNotAFileRefusal;
  const DWORD attributes = AttributesOf(file);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return kLinkRefusal;
  return IsWhereItsPathSays(file, path) ? 0 : kLinkRefusal;
}

bool IsNotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Opened as itself, a folder too, never what a link leads to.
constexpr DWORD kAsItself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// The reparse tag of what stands at the path, as its folder's listing gives it; 0 where none.
DWORD ReparseTagOf(const WideText& path) {
  WIN32_FIND_DATAW entry;
  const OwnedSearch search(FindFirstFileW(path.c_str(), &entry));
  return search.IsValid() && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
             ? entry.dwReserved0
             : 0;
}

// Marks an open file for deletion once its last handle closes.
bool Dispose(HANDLE file) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}
}  // namespace

// Opened for its attributes alone, which reads or writes nothing, it tells its kind.
bool IsPipeOrDevice(const WideText& path) {
  const OwnedHandle item(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                     OPEN_EXISTING, kAsItself, nullptr));
  return item.IsValid() && GetFileType(item.get()) != FILE_TYPE_DISK;
}

DWORD WayRefusal(const WideText& path, size_t* faultEnd) {
  const wchar_t* text = path.c_str();
  for (size_t at = FirstNameBelow(path, ProgramFolder()); at < path.length();) {
    const size_t end = NameEnd(text, at);
    const WideText name = static_cast<WideText&&>(WideText().Append(text, end));
    const DWORD attributes = GetFileAttributesW(name.c_str());
    DWORD refusal = 0;
    if (attributes == INVALID_FILE_ATTRIBUTES)
      refusal = !IsNotFound(GetLastError()) && IsPipeOrDevice(name) ? kNotAFileRefusal : 0;
    else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
      refusal = IsPipeOrDeviceTag(ReparseTagOf(name)) ? kNotAFileRefusal : kLinkRefusal;
    else if (end < path.length() && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      refusal = kWrongKindRefusal;
    if (refusal && faultEnd) *faultEnd = end;
    // Nothing further is there where this name is not.
    if (refusal || attributes == INVALID_FILE_ATTRIBUTES) return refusal;
    at = end + 1;
  }
  return 0;
}

bool StandsInTheWay(const WideText& path) {
  const DWORD refusal = WayRefusal(path);
  return refusal == kLinkRefusal || refusal == kNotAFileRefusal;
}

size_t FaultEnd(const WideText& path) {
  size_t end = path.length();
  if (WayRefusal(path, &end)) return end;
  // A link the names' attributes do not show (under Wine, one to a file): the first name whose
  // final path is not where its own says.
  const wchar_t* text = path.c_str();
  for (size_t at = FirstNameBelow(path, ProgramFolder()); at < path.length();) {
    end = NameEnd(text, at);
    const WideText name = static_cast<WideText&&>(WideText().Append(text, end));
    const OwnedHandle item(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                       OPEN_EXISTING, kAsItself, nullptr));
    if (!item.IsValid()) break;
    if (!IsWhereItsPathSays(item.get(), name)) return end;
    at = end + 1;
  }
  return path.length();
}

Text NameBelowProgramFolder(const WideText& path, size_t end) {
  const size_t start = FirstNameBelow(path, ProgramFolder());
  return start < end ? Narrow(path.c_str() + start, end - start) : Text();
}

HANDLE OpenWithin(const WideText& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                  SECURITY_ATTRIBUTES* security) {
  if (const DWORD refusal = WayRefusal(path)) {
    SetLastError(refusal);
    return INVALID_HANDLE_VALUE;
  }
  // A new file that turns out to be elsewhere is the program's own: it goes again at once.
  const bool creates = disposition == CREATE_NEW;
  OwnedHandle file(CreateFileW(path.c_str(), creates ? access | DELETE : access, share, security,
                               disposition, flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.IsValid()) return INVALID_HANDLE_VALUE;
  if (const DWORD refusal = HandleRefusal(file.get(), path)) {
    if (creates) Dispose(file.get());
    file.Close();
    SetLastError(refusal);
    return INVALID_HANDLE_VALUE;
  }
  return file.Release();
}

DWORD DeleteWithin(const WideText& path) {
  OwnedHandle file(OpenWithin(path, DELETE | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS));
  if (!file.IsValid()) return GetLastError();
  const DWORD attributes = AttributesOf(file.get());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kWrongKindRefusal;
  if (!Dispose(file.get())) return GetLastError();
  return file.Close();
}
