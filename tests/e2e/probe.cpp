// The probe, loaded into the app by the driver's WH_CALLWNDPROC hook on the app's main thread.
// It notes each top-level window being shown, with what the app's other windows look like at
// that moment, and describes a window on request with what only its own process can read under
// Wine: window icons, fonts, window procedures and a static control's icon. It notes each button
// command as the main window is handed it, and its WH_CALLWNDPROCRET hook once the main window
// has handled it, boxes and all.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <string>

#include "tests/e2e/probe_protocol.h"
#include "tests/e2e/unicode.h"

namespace {

// Pixels are kept as 32-bit rows from the top down, so two icons can be compared as plain strings.
// `colour` stays empty for an icon without a colour bitmap.
struct IconPixels {
  int width = 0, height = 0;
  std::string colour, mask;
};

// Opens and closes the file for each line, with append access only, so a line lands at the end
// whatever was written before. Failures are silent: without the variable or the file the probe
// just notes nothing.
void AppendLine(const std::string& line) {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA(E2E_PROBE_FILE_VARIABLE, path, sizeof path);
  // A result as large as the buffer or larger is the size that would have been needed; the path
  // was not copied then.
  if (length == 0 || length >= sizeof path) return;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

// A class the program registered itself, not one of the system's.
bool HasOwnClass(HWND window) {
  return GetClassLongPtrA(window, GCLP_HMODULE) ==
         reinterpret_cast<ULONG_PTR>(GetModuleHandleA(nullptr));
}

// Carries NoteThreadWindow's input and results through the enumeration: `except` is the window to
// leave out, `main` stays null when no other window has a class of the program's own.
struct ThreadWindows {
  HWND except;
  HWND main;
  int visibleBoxes;
};

BOOL CALLBACK NoteThreadWindow(HWND window, LPARAM state) {
  auto* windows = reinterpret_cast<ThreadWindows*>(state);
  if (window == windows->except) return TRUE;
  if (HasOwnClass(window)) windows->main = window;
  // "#32770" is the system's dialog class, which message boxes use too.
  if (ClassOf(window) == "#32770" && IsWindowVisible(window)) ++windows->visibleBoxes;
  return TRUE;
}

// The window being shown is left out of the count. A first message box over a disabled main window
// gives "shown class=#32770 main-visible=1 main-enabled=0 boxes-visible=0"; "-" stands for no main
// window besides this one.
void NoteShown(HWND window) {
  ThreadWindows others = {window, nullptr, 0};
  EnumThreadWindows(GetCurrentThreadId(), NoteThreadWindow, reinterpret_cast<LPARAM>(&others));
  std::string line = "shown class=" + ClassOf(window);
  line += " main-visible=";
  line += others.main ? (IsWindowVisible(others.main) ? "1" : "0") : "-";
  line += " main-enabled=";
  line += others.main ? (IsWindowEnabled(others.main) ? "1" : "0") : "-";
  line += " boxes-visible=" + std::to_string(others.visibleBoxes);
  AppendLine(line);
}

std::string BitmapBits(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks for the rows from the top down. At 32 bits a pixel the rows need no
  // padding, so a 32x32 bitmap fills exactly 32 * 32 * 4 = 4096 bytes, whatever its own format.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::string bits(static_cast<size_t>(width) * height * 4, '\0');
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, height, &bits[0], &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bits;
}

bool ReadIcon(HICON icon, IconPixels& pixels) {
  ICONINFO info;
  if (!icon || !GetIconInfo(icon, &info)) return false;
  BITMAP mask;
  GetObjectA(info.hbmMask, sizeof mask, &mask);
  pixels.width = mask.bmWidth;
  // Without a colour bitmap, the mask holds two images, one above the other: a 32x64 mask belongs
  // to a 32x32 icon. Both halves still go into `mask`, so the comparison covers them.
  pixels.height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
  pixels.mask = BitmapBits(info.hbmMask, mask.bmWidth, mask.bmHeight);
  if (info.hbmColor) pixels.colour = BitmapBits(info.hbmColor, pixels.width, pixels.height);
  // GetIconInfo makes new bitmaps that the caller must delete, or each description would leak GDI
  // objects. The icon itself stays its owner's.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return true;
}

bool SamePixels(const IconPixels& a, const IconPixels& b) {
  return a.width == b.width && a.height == b.height && a.colour == b.colour && a.mask == b.mask;
}

struct ImageSearch {
  const IconPixels* wanted;
  std::string found;  // ids of the program's RT_ICON images that give the same pixels
};

// Builds an icon from each image of the program at the wanted size and compares the pixels.
// Returning TRUE keeps the enumeration going after a match, so identical images are all reported,
// as in "1+4".
BOOL CALLBACK CompareIconImage(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR state) {
  auto* search = reinterpret_cast<ImageSearch*>(state);
  // Only a numeric name can be reported as an id; otherwise `name` points to a string.
  if (!IS_INTRESOURCE(name)) return TRUE;
  HRSRC resource = FindResourceA(module, name, type);
  auto* bits = static_cast<BYTE*>(LockResource(LoadResource(module, resource)));
  if (!bits) return TRUE;
  HICON icon =
      CreateIconFromResourceEx(bits, SizeofResource(module, resource), TRUE, 0x00030000,
                               search->wanted->width, search->wanted->height, LR_DEFAULTCOLOR);
  IconPixels pixels;
  if (ReadIcon(icon, pixels) && SamePixels(pixels, *search->wanted)) {
    if (!search->found.empty()) search->found += "+";
    search->found += std::to_string(reinterpret_cast<ULONG_PTR>(name));
  }
  // This icon was made here, unlike those that WM_GETICON or LoadIconA hand out, so it has to be
  // destroyed here.
  if (icon) DestroyIcon(icon);
  return TRUE;
}

// "none", or the icon's size and the program's own images it matches ("-" for none of them).
std::string DescribeWindowIcon(HWND window, WPARAM which, const char* key) {
  IconPixels pixels;
  HICON icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, which, 0));
  // ReadIcon also fails on a null handle, which is how a window without an icon of this kind ends
  // up as "none".
  if (!ReadIcon(icon, pixels)) return std::string(" ") + key + "-icon=none";
  ImageSearch search = {&pixels, ""};
  EnumResourceNamesA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(3), CompareIconImage,
                     reinterpret_cast<LONG_PTR>(&search));  // RT_ICON
  return std::string(" ") + key + "-icon=" + std::to_string(pixels.width) + "x" +
         std::to_string(pixels.height) + " " + key +
         "-image=" + (search.found.empty() ? "-" : search.found);
}

// Compares pixels rather than handles, so a copy of a standard icon is recognised too. The first
// match in the table wins if two of the standard icons look alike.
std::string StandardIconName(HICON icon) {
  IconPixels shown;
  if (!ReadIcon(icon, shown)) return "none";
  const struct {
    LPCSTR id;
    const char* name;
  } kStandard[] = {{MAKEINTRESOURCEA(32516), "information"},
                   {MAKEINTRESOURCEA(32515), "warning"},
                   {MAKEINTRESOURCEA(32513), "error"},
                   {MAKEINTRESOURCEA(32514), "question"},
                   {MAKEINTRESOURCEA(32512), "application"}};
  for (const auto& standard : kStandard) {
    IconPixels pixels;
    if (ReadIcon(LoadIconA(nullptr, standard.id), pixels) && SamePixels(pixels, shown))
      return standard.name;
  }
  return "other";
}

// The font's height, and the size the control's caption takes on one line in it.
std::string CaptionMeasures(HWND control, HFONT font, const std::string& id) {
  // A negative lfHeight is the character height and a positive one the cell height, so the sign is
  // part of what is reported.
  LOGFONTW logical = {};
  GetObjectW(font, sizeof logical, &logical);
  wchar_t caption[256] = L"";
  const int length = GetWindowTextW(control, caption, 256);
  HDC dc = GetDC(control);
  // The extent is measured in whatever font the device context holds, so the control's font goes
  // in first. The previous one must be back before the context is released.
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent = {};
  GetTextExtentPoint32W(dc, caption, length, &extent);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return " font-height." + id + "=" + std::to_string(logical.lfHeight) + " caption-size." + id +
         "=" + std::to_string(extent.cx) + "x" + std::to_string(extent.cy);
}

// Each field's key ends in the control's id, as in "font.7=default-gui", so the fields of several
// children can share one line.
std::string DescribeChild(HWND child) {
  const std::string id = std::to_string(GetDlgCtrlID(child));
  const std::string kind = ClassOf(child);
  std::string text;
  // A null font means the control draws in the system font; there is then nothing to measure.
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0));
  text += " font." + id + "=" +
          (!font                                      ? "none"
           : font == GetStockObject(DEFAULT_GUI_FONT) ? "default-gui"
                                                      : "other");
  if (font) text += CaptionMeasures(child, font, id);
  // A subclassed control's procedure is no longer its class's.
  const bool ownProcedure = GetWindowLongPtrW(child, GWLP_WNDPROC) !=
                            static_cast<LONG_PTR>(GetClassLongPtrW(child, GCLP_WNDPROC));
  text += " subclassed." + id + "=" + (ownProcedure ? "1" : "0");
  // Window class names ignore case, and so does this comparison. A static control that shows no
  // icon answers with null, which becomes "none".
  if (lstrcmpiA(kind.c_str(), "Static") == 0) {
    HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    text += " icon." + id + "=" + StandardIconName(icon);
  }
  return text;
}

// The full paths of the modules loaded in the app, "|" between them, spaces as "%20".
std::string LoadedModules() {
  HMODULE modules[512];
  DWORD size = 0;
  if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &size)) return "";
  std::string list;
  // `size` is what all the modules would need, not what was stored, so it can exceed the array;
  // the second limit keeps the loop inside it.
  for (DWORD i = 0; i < size / sizeof modules[0] && i < 512; ++i) {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(modules[i], path, MAX_PATH);
    if (!list.empty()) list += "|";
    // A reply separates its fields with spaces, so a path must not contain one. Going byte by byte
    // is fine in UTF-8, where no part of a longer character equals a space.
    for (char c : Utf8(path)) list += c == ' ' ? std::string("%20") : std::string(1, c);
  }
  return list;
}

// Writes the whole answer as one line that starts with the number from the request, so the asker
// can tell it from earlier replies. Only direct children are described.
void Describe(HWND window, WPARAM number) {
  std::string line = "reply " + std::to_string(number);
  line += std::string(" own-class=") + (HasOwnClass(window) ? "1" : "0");
  line += std::string(" unicode=") + (IsWindowUnicode(window) ? "1" : "0");
  line += " modules=" + LoadedModules();
  line += DescribeWindowIcon(window, ICON_BIG, "big");
  line += DescribeWindowIcon(window, ICON_SMALL, "small");
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    line += DescribeChild(child);
  AppendLine(line);
}

// Plays a move to a monitor of another scale: the top left corner stays, and the suggested size is
// 500x375 scaled from 96 DPI. For 144 DPI that is 750x563, as MulDiv rounds 562.5 up.
void MoveToScale(HWND window, UINT dpi) {
  RECT suggested;
  GetWindowRect(window, &suggested);
  suggested.right = suggested.left + MulDiv(500, dpi, 96);
  suggested.bottom = suggested.top + MulDiv(375, dpi, 96);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// What surrounds the app's own file operations, played inside it (probe_protocol.h): its calls of
// kernel32's functions that open, move, delete and make files and folders come here first.
using CreateFileWFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                            DWORD, HANDLE);
using DeleteFileWFunction = BOOL(WINAPI*)(LPCWSTR);
using MoveFileExWFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
using CreateDirectoryWFunction = BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES);
using RemoveDirectoryWFunction = BOOL(WINAPI*)(LPCWSTR);
using WriteFileFunction = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
// The app's own, once its imports point here; the probe's until then.
CreateFileWFunction gCreateFileW = &CreateFileW;
DeleteFileWFunction gDeleteFileW = &DeleteFileW;
MoveFileExWFunction gMoveFileExW = &MoveFileExW;
CreateDirectoryWFunction gCreateDirectoryW = &CreateDirectoryW;
RemoveDirectoryWFunction gRemoveDirectoryW = &RemoveDirectoryW;
WriteFileFunction gWriteFile = &WriteFile;

struct Surroundings {
  std::string does;  // "refuses", "removes", "protects", "ends-before", "slow" or ""
  std::wstring name;
};

// Called again for each file operation, so a change to the control file takes effect while the app
// runs. An unset variable or unreadable file means no interference.
Surroundings ReadSurroundings() {
  char file[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA(E2E_SURROUNDINGS_VARIABLE, file, sizeof file);
  if (length == 0 || length >= sizeof file) return {};
  HANDLE control =
      gCreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                   OPEN_EXISTING, 0, nullptr);
  if (control == INVALID_HANDLE_VALUE) return {};
  char text[512] = "";
  DWORD read = 0;
  ReadFile(control, text, sizeof text - 1, &read, nullptr);
  CloseHandle(control);
  const std::string line(text, read);
  const size_t space = line.find(' ');
  // Splitting at the first space lets the name contain spaces: "refuses a b.dll" gives "refuses"
  // and "a b.dll". The text is taken as it is, so a line ending would become part of the last word
  // and spoil the match.
  if (space == std::string::npos) return {line, L""};
  return {line.substr(0, space), Wide(line.substr(space + 1))};
}

// Matches the whole last part of the path, ignoring case: "x.dll" fits "C:\g\X.DLL" but not
// "C:\g\ax.dll", nor a bare "x.dll" without a folder. An empty name matches nothing.
bool IsNamed(const std::wstring& path, const std::wstring& name) {
  const std::wstring ending = L"\\" + name;
  return !name.empty() && path.size() >= ending.size() &&
         lstrcmpiW(path.c_str() + path.size() - ending.size(), ending.c_str()) == 0;
}

// The counter when the main window was last handed a button's command, until the first file
// opened for writing after it; 0 otherwise.
LONGLONG gCommandAt;

// The first opening for writing after a button's command: how long the press took to reach it.
void NoteFirstWrite(DWORD access) {
  if (!gCommandAt || !(access & (GENERIC_WRITE | FILE_WRITE_DATA))) return;
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  const double milliseconds = 1000.0 * static_cast<double>(now.QuadPart - gCommandAt) /
                              static_cast<double>(frequency.QuadPart);
  // Clearing the start time keeps later writes of the same press from being noted. The line gives
  // microseconds: 30000 ticks at 10000000 a second are 3 ms, noted as 3000.
  gCommandAt = 0;
  AppendLine("first-write us=" + std::to_string(static_cast<long long>(milliseconds * 1000)));
}

// Ends the process before the change to `path` is made, where the surroundings say so.
void EndBeforeChanging(const Surroundings& around, LPCWSTR path) {
  if (around.does == "ends-before" && IsNamed(path, around.name)) {
    // The note has to be written first, since nothing in this process runs after the termination.
    AppendLine("ended-before " + Utf8(path));
    TerminateProcess(GetCurrentProcess(), E2E_ENDED_EXIT_CODE);
  }
}

// Stands in for the app's CreateFileW and keeps its contract: a refusal returns
// INVALID_HANDLE_VALUE with the last error set, and everything else reaches the real function with
// its arguments unchanged.
HANDLE WINAPI AppCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                             LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                             HANDLE model) {
  // Comes before any refusal, so an attempt that is then denied ends the timing too.
  NoteFirstWrite(access);
  const Surroundings around = ReadSurroundings();
  // Only this exact pair counts as reading a file back; an opening with further access rights or
  // another disposition is not refused or preceded by a removal.
  const bool readBack = access == GENERIC_READ && disposition == OPEN_EXISTING;
  // Opened to be deleted, a file is changed as much as written.
  const bool changes = access & (GENERIC_WRITE | FILE_WRITE_DATA | DELETE);
  if (around.does == "protects" && changes) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (readBack && around.does == "refuses" && IsNamed(path, around.name)) {
    SetLastError(E2E_ERROR_VIRUS_INFECTED);
    return INVALID_HANDLE_VALUE;
  }
  // The file is deleted just before the real call, so the app gets the system's own error for a
  // missing file.
  if (readBack && around.does == "removes" && IsNamed(path, around.name)) gDeleteFileW(path);
  if (changes) EndBeforeChanging(around, path);
  return gCreateFileW(path, access, share, security, disposition, flags, model);
}

// Whether a change to `path` goes ahead: a protected folder refuses it.
bool MayChange(LPCWSTR path) {
  const Surroundings around = ReadSurroundings();
  EndBeforeChanging(around, path);
  if (around.does != "protects") return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

// When MayChange says no, the real function is not called, so the app sees FALSE and the
// access-denied error just set.
BOOL WINAPI AppDeleteFileW(LPCWSTR path) { return MayChange(path) && gDeleteFileW(path); }

// The target decides, not the source: "ends-before" with a name stops the process before a file is
// moved to that name.
BOOL WINAPI AppMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  return MayChange(to) && gMoveFileExW(from, to, flags);
}

BOOL WINAPI AppCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  return MayChange(path) && gCreateDirectoryW(path, security);
}

BOOL WINAPI AppRemoveDirectoryW(LPCWSTR path) { return MayChange(path) && gRemoveDirectoryW(path); }

BOOL WINAPI AppWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                         LPOVERLAPPED overlapped) {
  // Delays each write in proportion to its size: at 10 MiB a second, 1 MiB would wait 100 ms. The
  // 64-bit product cannot overflow for any DWORD count, and very small writes round down to no
  // delay.
  if (ReadSurroundings().does == "slow")
    Sleep(static_cast<DWORD>(1000ULL * count / (E2E_SLOW_DISK_MIB_PER_SECOND * 1024ULL * 1024)));
  return gWriteFile(file, bytes, count, written, overlapped);
}

// Points the app's own import of a kernel32 function at `replacement`; the original is kept in
// `original`.
template <typename Function>
void RedirectImport(const char* name, Function replacement, Function& original) {
  // The module handle is the program's load address, to which the offsets in its headers are
  // added. Only this module's table is changed, so calls from other DLLs, the probe's own
  // included, do not pass through the replacements.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       dll->Name; ++dll) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + dll->Name), "kernel32.dll") != 0) continue;
    // Two parallel tables: the first still holds the names, while the loader has overwritten the
    // second with addresses. The position of a name therefore gives the slot to change.
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal has no name to compare; its value is not an offset.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      DWORD protection;
      // The table may be read-only once loaded, so the slot is made writable for the change and
      // its former protection put back.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      // Saved before the slot is overwritten, since the replacement reaches the real function
      // through `original`.
      original = reinterpret_cast<Function>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      AppendLine(std::string("surroundings ") + name);
      return;
    }
  }
}

// A function the app does not import by name is passed over: its pointer keeps its first value and
// no "surroundings" line is written for it.
void SurroundFileOperations() {
  RedirectImport("CreateFileW", &AppCreateFileW, gCreateFileW);
  RedirectImport("DeleteFileW", &AppDeleteFileW, gDeleteFileW);
  RedirectImport("MoveFileExW", &AppMoveFileExW, gMoveFileExW);
  RedirectImport("CreateDirectoryW", &AppCreateDirectoryW, gCreateDirectoryW);
  RedirectImport("RemoveDirectoryW", &AppRemoveDirectoryW, gRemoveDirectoryW);
  RedirectImport("WriteFile", &AppWriteFile, gWriteFile);
}

// Whether the work's 取消 button is in sight in the main window.
bool CancelShown(HWND main) {
  for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t caption[16] = L"";
    GetWindowTextW(child, caption, 16);
    if (Utf8(caption) == "取消" && IsWindowVisible(child)) return true;
  }
  return false;
}

void Observe(const CWPSTRUCT& sent) {
  // The hook runs on the app's thread from its first window on, before any button is pressed.
  static bool surrounded;
  if (!surrounded) {
    surrounded = true;
    SurroundFileOperations();
  }
  static const UINT describeMessage = RegisterWindowMessageA(E2E_PROBE_DESCRIBE_MESSAGE);
  static const UINT dpiMessage = RegisterWindowMessageA(E2E_PROBE_DPI_MESSAGE);
  if (sent.message == describeMessage) {
    Describe(sent.hwnd, sent.wParam);
  } else if (sent.message == dpiMessage) {
    MoveToScale(sent.hwnd, static_cast<UINT>(sent.wParam));
  } else if (sent.message == WM_COMMAND && sent.lParam && HasOwnClass(sent.hwnd)) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    gCommandAt = now.QuadPart;
    AppendLine("pressed id=" + std::to_string(LOWORD(sent.wParam)) +
               " enabled=" + (IsWindowEnabled(reinterpret_cast<HWND>(sent.lParam)) ? "1" : "0") +
               " cancel-shown=" + (CancelShown(sent.hwnd) ? "1" : "0"));
  } else if (sent.message == WM_WINDOWPOSCHANGED) {
    const auto* position = reinterpret_cast<const WINDOWPOS*>(sent.lParam);
    if ((position->flags & SWP_SHOWWINDOW) &&
        GetAncestor(sent.hwnd, GA_PARENT) == GetDesktopWindow())
      NoteShown(sent.hwnd);
  }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  // For other codes lParam must not be read, and the call is only passed on to the next hook.
  if (code == HC_ACTION) Observe(*reinterpret_cast<const CWPSTRUCT*>(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ProbeReturnHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* handled = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // The code is tested first, before `handled` is followed. The low word of wParam is the
  // control's id; the high word, a notification code, is left out.
  if (code == HC_ACTION && handled->message == WM_COMMAND && handled->lParam &&
      HasOwnClass(handled->hwnd))
    AppendLine("command id=" + std::to_string(LOWORD(handled->wParam)));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
