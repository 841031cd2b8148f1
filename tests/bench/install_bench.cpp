// Times installing both payloads with WriteWholeFile against two bare loops that write the same
// bytes to the same disk: the safe one takes the program's steps by hand (a temporary file, one
// WriteFile, FlushFileBuffers, the replacement, the read-back compared with the payload), the plain
// one only CreateFile, one WriteFile, FlushFileBuffers, CloseHandle.
// Usage: install_bench DIRECTORY RUNS ARCHIVE GAME_EXECUTABLE   (the two files to install)
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/paths/program_folder.h"
#include "platform/replacement/file_operations.h"
#include "platform/text/utf16.h"

namespace {
double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// One of the files to install, read into memory as the program's payloads lie in its image.
struct Payload {
  std::string fileName;
  std::vector<unsigned char> content;
  const unsigned char* bytes() const { return content.data(); }
  size_t size() const { return content.size(); }
};
std::vector<Payload> payloads;

bool ReadPayload(const std::string& path) {
  Payload payload;
  payload.fileName = path.substr(path.find_last_of("\\/") + 1);
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    payload.content.insert(payload.content.end(), chunk, chunk + got);
  std::fclose(file);
  payloads.push_back(payload);
  return true;
}

std::string PathOf(const std::string& directory, const Payload& payload) {
  return directory + "\\" + payload.fileName;
}

// As the program does, in the folder it runs from: every name checked on its way, every file
// opened checked to be where its path says.
bool InstallWithProgram() {
  bool ok = true;
  for (const Payload* payload : {&payloads[0], &payloads[1]})
    ok &= !WriteFileBesideProgram(payload->fileName.c_str(), payload->bytes(), payload->size())
               .failed();
  return ok;
}

bool InstallWithBareLoop(const std::string& directory) {
  bool ok = true;
  for (const Payload* payload : {&payloads[0], &payloads[1]}) {
    HANDLE file = CreateFileA(PathOf(directory, *payload).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const DWORD count = static_cast<DWORD>(payload->size());
    ok &= file != INVALID_HANDLE_VALUE &&
          WriteFile(file, payload->bytes(), count, &written, nullptr) && written == count &&
          FlushFileBuffers(file);
    ok &= CloseHandle(file) != FALSE;
  }
  return ok;
}

bool WriteAll(const std::string& path, const Payload& payload) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD count = static_cast<DWORD>(payload.size());
  const bool ok = WriteFile(file, payload.bytes(), count, &written, nullptr) && written == count &&
                  FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

bool ReadsBackAs(const std::string& path, const Payload& payload) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char chunk[64 * 1024];
  size_t compared = 0;
  DWORD read = 0;
  bool same = true;
  while (same && ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) {
    same =
        read <= payload.size() - compared && memcmp(chunk, payload.bytes() + compared, read) == 0;
    compared += read;
  }
  CloseHandle(file);
  return same && compared == payload.size();
}

bool InstallWithSafeBareLoop(const std::string& directory) {
  bool ok = true;
  for (const Payload* payload : {&payloads[0], &payloads[1]}) {
    const std::string target = PathOf(directory, *payload), temporary = target + ".new";
    ok &= WriteAll(temporary, *payload) &&
          MoveFileExA(temporary.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) &&
          ReadsBackAs(target, *payload);
  }
  return ok;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: install_bench DIRECTORY RUNS ARCHIVE GAME_EXECUTABLE\n");
    return 2;
  }
  const std::string directory = argv[1];
  const int runs = std::max(1, std::atoi(argv[2]));
  if (!ReadPayload(argv[3]) || !ReadPayload(argv[4]))
    return std::fprintf(stderr, "cannot read the payloads\n"), 2;
  CreateDirectoryA(directory.c_str(), nullptr);
  UseProgramFolder(Widen(directory.c_str()));
  std::vector<double> program, safe, bare;
  for (int run = 0; run < runs; ++run) {
    // Alternating keeps both under the same conditions of the disk and its cache.
    double start = Now();
    if (!InstallWithProgram()) return std::fprintf(stderr, "WriteWholeFile failed\n"), 1;
    program.push_back(Now() - start);
    start = Now();
    if (!InstallWithSafeBareLoop(directory))
      return std::fprintf(stderr, "safe bare write failed\n"), 1;
    safe.push_back(Now() - start);
    start = Now();
    if (!InstallWithBareLoop(directory)) return std::fprintf(stderr, "bare write failed\n"), 1;
    bare.push_back(Now() - start);
  }
  const double bytes = static_cast<double>(payloads[0].size() + payloads[1].size());
  std::printf("install of both payloads (%.0f bytes), median of %d runs:\n", bytes, runs);
  std::printf("  WriteWholeFile:  %8.2f ms\n", Median(program));
  std::printf("  safe bare loop:  %8.2f ms   ratio %.3f (goal <= 1.10)\n", Median(safe),
              Median(program) / Median(safe));
  std::printf("  plain bare loop: %8.2f ms   ratio %.3f\n", Median(bare),
              Median(program) / Median(bare));
  return 0;
}
