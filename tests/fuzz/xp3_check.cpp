// The archive check on any bytes: it names a fault or passes, within time and memory in proportion
// to the archive's size.
#include <cstddef>
#include <cstdint>

#include "xp3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const xp3::Bytes bytes(data, data + size);
  xp3::MemorySource source(bytes);
  const xp3::CheckReport report = xp3::CheckArchive(source);
  if (report.fault.empty()) xp3::ReportNotes(report);
  return 0;
}
