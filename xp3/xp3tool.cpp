// Command line for the build and for groups: makes the stand-in archive, checks archives and packs
// a folder into one. Arguments are UTF-8 (on Windows taken from the wide command line).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pack_folder.h"
#include "xp3.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Exit status is how a calling script tells results apart: 0 for success, 1 when a well-formed
// command fails, and 2 when the command line itself is wrong, in which case the usage text goes to
// stderr.
constexpr int kExitFault = 1;
constexpr int kExitUsage = 2;

// Returns the code it was given, so callers can print the help and end in one statement. Requested
// help goes to stdout with 0, a mistake to stderr with 2.
int Usage(std::FILE* to, int code) {
  std::fputs(
      "usage: xp3tool make-standin OUT SIZE  write a stand-in archive of exactly SIZE bytes\n"
      "       xp3tool check FILE             check that the engine reads every entry of an "
      "archive in full\n"
      "       xp3tool pack FOLDER OUT        pack every file below FOLDER into the archive OUT\n",
      to);
  return code;
}

// Accepts decimal digits only, so a sign, a space or a suffix such as "10k" is refused. On failure
// *size is left untouched.
bool ParseSize(const char* text, std::uint64_t* size) {
  // Nineteen digits is the overflow guard: the largest such value, 9999999999999999999, still fits
  // in 64 bits (maximum 18446744073709551615), while twenty digits might not. Leading zeros count
  // towards the limit.
  if (*text == '\0' || std::strlen(text) > 19) return false;
  std::uint64_t value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    // For "407" the value goes 4, 40, 407.
    value = value * 10 + static_cast<std::uint64_t>(*c - '0');
  }
  *size = value;
  return true;
}

// Writes beside the target and renames, so a failed run never leaves a partial archive behind.
bool WriteFile(const std::string& path, const xp3::Bytes& data) {
  const fs::path target = fs::u8path(path);
  fs::path temporary = target;
  // Appends to the whole name, so "data.xp3" becomes "data.xp3.part". Staying in the same folder
  // lets the rename work without crossing file systems.
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closing flushes buffered bytes, so a full disk may only show up here. The test below must
    // come after it, and it also catches a failed open or write, since the stream keeps its error
    // state.
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  // Replaces an existing file at the target. The stream must already be closed, because Windows
  // can refuse to rename an open file.
  fs::rename(temporary, target, error);
  return !error;
}

int MakeStandin(const std::string& path, const char* sizeText) {
  std::uint64_t size = 0;
  if (!ParseSize(sizeText, &size)) {
    std::fprintf(stderr, "xp3tool: SIZE must be a whole number of bytes, not \"%s\"\n", sizeText);
    return Usage(stderr, kExitUsage);
  }
  xp3::Bytes archive;
  // The archive is built wholly in memory, so a size that cannot be met is reported before
  // anything touches the disk.
  const std::string fault = xp3::MakeStandin(size, &archive);
  if (!fault.empty()) {
    std::fprintf(stderr, "xp3tool: %s\n", fault.c_str());
    return kExitFault;
  }
  if (!WriteFile(path, archive)) {
    std::fprintf(stderr, "xp3tool: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return kExitFault;
  }
  return 0;
}

int Check(const std::string& path) {
  xp3::FileSource archive(fs::u8path(path));
  if (!archive.IsOpen()) {
    std::fprintf(stderr, "%s: cannot read: %s\n", path.c_str(), archive.Fault().c_str());
    return kExitFault;
  }
  const xp3::CheckReport report = xp3::CheckArchive(archive);
  if (!report.fault.empty()) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), report.fault.c_str());
    return kExitFault;
  }
  std::printf("%s: ok, %llu entries in %llu segments\n", path.c_str(),
              static_cast<unsigned long long>(report.entries),
              static_cast<unsigned long long>(report.segments));
  // Notes are remarks on an archive that passed, so they leave the exit status at 0.
  for (const std::string& note : xp3::ReportNotes(report)) {
    std::printf("%s: note: %s\n", path.c_str(), note.c_str());
  }
  return 0;
}

int Pack(const std::string& folder, const std::string& out) {
  const PackOutcome outcome = PackFolder(fs::u8path(folder), fs::u8path(out));
  // Prints every fault before failing, so one run shows all that needs correcting. Warnings and
  // totals appear only when there are none.
  for (const std::string& fault : outcome.faults)
    std::fprintf(stderr, "xp3tool: %s\n", fault.c_str());
  if (!outcome.faults.empty()) return kExitFault;
  for (const std::string& note : outcome.notes) std::printf("xp3tool: warning: %s\n", note.c_str());
  std::printf("%s: %llu files in %llu segments, %llu bytes\n", out.c_str(),
              static_cast<unsigned long long>(outcome.files),
              static_cast<unsigned long long>(outcome.segments),
              static_cast<unsigned long long>(outcome.bytes));
  return 0;
}

// Picks the command by name and argument count together. A known command with the wrong count, an
// unknown one, or no arguments at all falls through to the usage text and status 2.
int Run(const std::vector<std::string>& arguments) {
  const std::size_t count = arguments.size();
  const std::string command = count > 0 ? arguments[0] : "";
  if (count == 1 && (command == "-h" || command == "--help")) return Usage(stdout, 0);
  try {
    if (command == "make-standin" && count == 3)
      return MakeStandin(arguments[1], arguments[2].c_str());
    if (command == "check" && count == 2) return Check(arguments[1]);
    if (command == "pack" && count == 3) return Pack(arguments[1], arguments[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "xp3tool: %s\n", error.what());
    return kExitFault;
  }
  return Usage(stderr, kExitUsage);
}

}  // namespace

#ifdef _WIN32
int wmain(int count, wchar_t** wide) {
  // Messages contain UTF-8 paths, which the console would garble under another code page.
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> arguments;
  // Starts at 1 to skip the program name. Up to C++17 u8string() returns std::string; from C++20
  // it returns another type and this would not compile.
  for (int i = 1; i < count; ++i) arguments.push_back(fs::path(wide[i]).u8string());
  return Run(arguments);
}
#else
int main(int count, char** narrow) {
  return Run(std::vector<std::string>(narrow + 1, narrow + count));
}
#endif
