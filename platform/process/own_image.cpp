// The program's own image as the loader mapped it: a section is found by name in the section
// table, and its pages are read only when something touches them.
#include <string.h>
#include <windows.h>

#include "platform/platform.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

ProgramBytes OwnImageSection(const char (&name)[8]) {
  const auto* base = reinterpret_cast<const unsigned char*>(&__ImageBase);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + __ImageBase.e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
  for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
    if (memcmp(section->Name, name, sizeof name) != 0) continue;
    return {base + section->VirtualAddress, section->Misc.VirtualSize};
  }
  return {nullptr, 0};
}
