// The archive check on any bytes: it names a fault or passes, within time and memory in proportion
// to the archive's size, and reading the file once it gives the same report and every byte; the
// release kit's warnings of a sound archive's entries are lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive_warnings.h"
#include "xp3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const xp3::Bytes bytes(data, data + size);
  xp3::MemorySource source(bytes);
  const xp3::CheckReport report = xp3::CheckArchive(source);
  if (report.fault.empty()) xp3::ReportNotes(report);
  xp3::Bytes passed;
  const xp3::CheckReport onePass =
      xp3::CheckArchiveInOnePass(source, [&passed](const std::uint8_t* piece, std::size_t length) {
        passed.insert(passed.end(), piece, piece + length);
      });
  if (onePass.fault != report.fault || onePass.entries != report.entries ||
      onePass.segments != report.segments || onePass.withoutAdler != report.withoutAdler ||
      onePass.names != report.names || passed != bytes)
    std::abort();
  if (report.fault.empty())
    for (const std::string& warning : ArchiveEntryWarnings("archive", report.names))
      if (warning.find('\n') != std::string::npos) std::abort();
  return 0;
}
