// Command line for the build: makes the stand-in archive and checks archives.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "xp3.h"

namespace {

// Turns the command line into one of two jobs and an exit status. main chooses by the command word
// together with the exact argument count, and anything that matches neither job ends in the usage
// text. Making an archive builds it wholly in memory before the output file is touched, while
// checking reads through a FileSource and prints what the report holds. Faults go to stderr, and
// exceptions from either job are caught in main and give the same status as a reported fault.
constexpr int kExitFault = 1;
// For wrong arguments, as distinct from a job that was started properly and failed.
constexpr int kExitUsage = 2;

int Usage(std::FILE* to, int code) {
  std::fputs(
      "usage: xp3tool make-standin OUT SIZE  write a stand-in archive of exactly SIZE bytes\n"
      "       xp3tool check FILE             check that the engine reads every entry of an "
      "archive in full\n",
      to);
  return code;
}

bool ParseSize(const char* text, std::uint64_t* size) {
  // Nineteen digits at most: the largest such number, 9999999999999999999, is still below 2^64, so
  // the sum below cannot overflow. Leading zeros count towards the limit.
  if (*text == '\0' || std::strlen(text) > 19) return false;
  std::uint64_t value = 0;
  for (const char* c = text; *c; ++c) {
    // Signs, spaces and suffixes such as "10k" are refused, and *size is then left as it was.
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(*c - '0');
  }
  *size = value;
  return true;
}

// Writes beside the target and renames, so a failed run never leaves a partial archive behind.
bool WriteFile(const std::string& path, const xp3::Bytes& data) {
  // The same directory as the target, so the rename stays within one file system.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closing flushes what is still buffered, so a write error such as a full disk may show only
    // now; the stream must be tested after this.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int MakeStandin(const std::string& path, const char* sizeText) {
  std::uint64_t size = 0;
  if (!ParseSize(sizeText, &size)) {
    std::fprintf(stderr, "xp3tool: SIZE must be a whole number of bytes, not \"%s\"\n", sizeText);
    return Usage(stderr, kExitUsage);
  }
  xp3::Bytes archive;
  // An empty string means success; otherwise the text is the reason and nothing is written.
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
  xp3::FileSource archive(path);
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
  // Notes are printed beside the ok line and do not change the exit status.
  for (const std::string& note : xp3::ReportNotes(report)) {
    std::printf("%s: note: %s\n", path.c_str(), note.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  // Help that was asked for goes to stdout with status 0, whereas the same text after a mistake
  // goes to stderr with kExitUsage.
  if (argc == 2 && (command == "-h" || command == "--help")) return Usage(stdout, 0);
  try {
    if (command == "make-standin" && argc == 4) return MakeStandin(argv[2], argv[3]);
    if (command == "check" && argc == 3) return Check(argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "xp3tool: %s\n", error.what());
    return kExitFault;
  }
  return Usage(stderr, kExitUsage);
}
