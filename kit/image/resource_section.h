// The program's resource section (.rsrc): its icon, manifest and version, as Windows reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_bytes.h"
#include "base/release_spec.h"
#include "checks/icon_file.h"

// A resource's type or name: a string when `name` is not empty, else the number `id`.
struct ResourceKey {
  std::uint16_t id = 0;
  std::string name;  // UTF-8
};

struct Resource {
  ResourceKey type, name;
  std::uint16_t language = 0;
  ByteVector data;
};

// The bytes of a resource section holding `resources` (each type, name and language once) that
// will be placed at virtual address `sectionRva`. Names sort by their upper case in ASCII letters.
ByteVector LayOutResourceSection(const std::vector<Resource>& resources, std::uint32_t sectionRva);

// The bytes of a PE resource section (.rsrc) that will be placed at virtual address `sectionRva`
// (data entries hold RVAs):
//  - the icon group named "DEFAULT_ICON" (RT_GROUP_ICON, language neutral 0), its images as
//    RT_ICON ids 1..N (neutral), in the .ico's order;
//  - the manifest as RT_MANIFEST id 1 (neutral);
//  - the version resource RT_VERSION id 1, language 0x0804, with the string table "080404B0"
//    holding CompanyName, FileDescription, FileVersion, LegalCopyright, ProductName,
//    ProductVersion (versions as "a.b.c.d"), VarFileInfo Translation 0x0804, 0x04B0;
//    VS_FIXEDFILEINFO with file and product version from number[], FILEFLAGSMASK 0x3F, FILEOS
//    VOS__WINDOWS32, FILETYPE VFT_APP.
ByteVector BuildResourceSection(const IconFile& icon, const VersionInfo& version,
                                const std::string& manifest, std::uint32_t sectionRva);
