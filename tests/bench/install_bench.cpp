// Times installing both payloads with WriteWholeFile against the plainest way to write the same
// bytes to the same disk: CreateFile, one WriteFile, FlushFileBuffers, CloseHandle.
// Usage: install_bench DIRECTORY [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "payloads/payloads.h"
#include "platform/files/file_operations.h"
#include "platform/text/utf16.h"

namespace {
double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::string PathOf(const std::string& directory, const PatchPayload& payload) {
  return directory + "\\" + payload.fileName;
}

bool InstallWithProgram(const std::string& directory) {
  bool ok = true;
  for (const PatchPayload* payload : {&ArchivePayload, &GameExecutablePayload})
    ok &= !WriteWholeFile(Widen(PathOf(directory, *payload).c_str()), payload->bytes(),
                          payload->size())
               .failed();
  return ok;
}

bool InstallWithBareLoop(const std::string& directory) {
  bool ok = true;
  for (const PatchPayload* payload : {&ArchivePayload, &GameExecutablePayload}) {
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: install_bench DIRECTORY [RUNS]\n");
    return 2;
  }
  const std::string directory = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  CreateDirectoryA(directory.c_str(), nullptr);
  std::vector<double> program, bare;
  for (int run = 0; run < runs; ++run) {
    // Alternating keeps both under the same conditions of the disk and its cache.
    double start = Now();
    if (!InstallWithProgram(directory)) return std::fprintf(stderr, "WriteWholeFile failed\n"), 1;
    program.push_back(Now() - start);
    start = Now();
    if (!InstallWithBareLoop(directory)) return std::fprintf(stderr, "bare write failed\n"), 1;
    bare.push_back(Now() - start);
  }
  const double bytes = static_cast<double>(ArchivePayload.size() + GameExecutablePayload.size());
  std::printf("install of both payloads (%.0f bytes), median of %d runs:\n", bytes, runs);
  std::printf("  WriteWholeFile: %8.2f ms\n", Median(program));
  std::printf("  bare loop:      %8.2f ms\n", Median(bare));
  std::printf("  ratio:          %8.3f (goal <= 1.15)\n", Median(program) / Median(bare));
  return 0;
}
