// The program's own image as the loader mapped it: a section is found by name in the section
// table, and its pages are read only when something touches them.
#include "platform/process/own_image.h"

#include <string.h>

#include "platform/handles/file.h"
#include "platform/paths/program_folder.h"
#include "platform/platform.h"

namespace {
// The program's own module: where the loader mapped its image.
const unsigned char* ImageBase() {
  return reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
}

const IMAGE_NT_HEADERS* Headers() {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(ImageBase());
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(ImageBase() + dos->e_lfanew);
}
}  // namespace

bool OwnFileOffsetOf(const unsigned char* bytes, size_t size, ULONGLONG& offset) {
  const unsigned char* base = ImageBase();
  if (bytes < base) return false;
  const ULONGLONG address = static_cast<ULONGLONG>(bytes - base);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(Headers());
  for (WORD i = 0; i < Headers()->FileHeader.NumberOfSections; ++i, ++section) {
    const ULONGLONG start = section->VirtualAddress;
    const ULONGLONG held = section->SizeOfRawData < section->Misc.VirtualSize
                               ? section->SizeOfRawData
                               : section->Misc.VirtualSize;
    if (address < start || address + size > start + held) continue;
    offset = section->PointerToRawData + (address - start);
    return true;
  }
  return false;
}

HANDLE OpenOwnFile() {
  File file(CreateFileW(ExecutablePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsOpen()) return INVALID_HANDLE_VALUE;
  // The loader maps the headers as the file holds them: a file put in the program's place since
  // it started holds others.
  const DWORD size = Headers()->OptionalHeader.SizeOfHeaders;
  unsigned char headers[4096];
  size_t read = 0;
  if (size > sizeof headers || file.ReadFull(headers, size, &read) || read != size ||
      memcmp(headers, ImageBase(), size) != 0)
    return INVALID_HANDLE_VALUE;
  return file.Release();
}

ProgramBytes OwnImageSection(const char (&name)[8]) {
  const unsigned char* base = ImageBase();
  const IMAGE_NT_HEADERS* headers = Headers();
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
  for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
    if (memcmp(section->Name, name, sizeof name) != 0) continue;
    return {base + section->VirtualAddress, section->Misc.VirtualSize};
  }
  return {nullptr, 0};
}
