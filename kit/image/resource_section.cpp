/*
 * Turns the icon, manifest and version into a flat list of resources, then lays that list out as a
 * three-level tree of type, name and language. The layout works in two passes over the same sorted
 * maps: the first computes where each directory, name string and data entry will lie, the second
 * writes them in that same order. The passes must stay in step, since offsets are written before
 * the things they point to. Offsets in the tree count from the section's start, while data entries
 * hold addresses based on `sectionRva`.
 */
#include "image/resource_section.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "format/icon_group.h"
#include "format/little_endian.h"

namespace {

constexpr std::uint16_t kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;
constexpr std::uint16_t kLanguageNeutral = 0, kChineseSimplified = 0x0804, kUnicode = 0x04B0;
// The same top bit in two different fields: in an entry's key it marks the offset of a name
// string, in its target the offset of a further directory rather than of a data entry.
constexpr std::uint32_t kSubdirectoryFlag = 0x80000000, kNameFlag = 0x80000000;
constexpr std::size_t kDirectorySize = 16, kDirectoryEntrySize = 8, kDataEntrySize = 16;
constexpr std::size_t kDataAlignment = 8;

// Appends little-endian values. Alignment is relative to the writer's first byte, so it holds in
// memory only if the finished bytes are placed at an aligned address.
class ByteWriter {
 public:
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  void Word(std::uint16_t value) { WriteLittleEndian16(Grow(2), value); }
  void Dword(std::uint32_t value) { WriteLittleEndian32(Grow(4), value); }
  void Bytes(const ByteVector& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  void Text(const std::u16string& text) {
    for (const char16_t unit : text) Word(unit);
  }
  void AlignTo(std::size_t alignment) {
    while (bytes_.size() % alignment != 0) Byte(0);
  }
  void PatchWord(std::size_t at, std::uint16_t value) { WriteLittleEndian16(&bytes_[at], value); }
  std::size_t Size() const { return bytes_.size(); }
  ByteVector Take() { return std::move(bytes_); }

 private:
  // The next `count` bytes, added at the end.
  std::uint8_t* Grow(std::size_t count) {
    // The pointer lasts until the next append, which may move the buffer; Word and Dword write
    // through it at once.
    bytes_.resize(bytes_.size() + count);
    return &bytes_[bytes_.size() - count];
  }

  ByteVector bytes_;
};

// Each byte of invalid UTF-8 becomes a U+FFFD.
std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the sequence's length; 0 stands for a byte that cannot start
    // one, such as a stray continuation byte.
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    // The mask keeps the lead's payload bits: E4 BD A0 starts as 4, becomes 0x13D with the second
    // byte and 0x4F60 with the third.
    char32_t code = length > 1 ? lead & (0x7F >> length) : lead;
    bool valid = length != 0 && i + length <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by length. It rejects overlong forms such
    // as C0 80, which would decode to 0; surrogate codes and those past 0x10FFFF are refused too.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
            !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid) {
      out += u'\uFFFD';
      // One byte only, so decoding picks up again inside a broken sequence: E4 41 gives U+FFFD and
      // then "A".
      ++i;
      continue;
    }
    // Codes above 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, whose upper and lower
    // ten bits give D83D and DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

std::u16string UpperAscii(std::u16string text) {
  for (char16_t& unit : text) {
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
  }
  return text;
}

// Keys in the order of a resource directory: names first by their upper case, then ids.
struct KeyOrder {
  bool operator()(const ResourceKey& a, const ResourceKey& b) const {
    const bool aNamed = !a.name.empty(), bNamed = !b.name.empty();
    if (aNamed != bNamed) return aNamed;
    if (!aNamed) return a.id < b.id;
    const std::u16string aUpper = UpperAscii(Utf16(a.name)), bUpper = UpperAscii(Utf16(b.name));
    // The original name breaks ties, so names differing only in case stay separate keys in the
    // maps instead of replacing each other.
    return std::tie(aUpper, a.name) < std::tie(bUpper, b.name);
  }
};

using LanguageTable = std::map<std::uint16_t, const ByteVector*>;
using NameTable = std::map<ResourceKey, LanguageTable, KeyOrder>;
using TypeTable = std::map<ResourceKey, NameTable, KeyOrder>;

void WriteDirectoryHeader(ByteWriter* out, std::size_t named, std::size_t numbered) {
  out->Dword(0);  // Characteristics
  out->Dword(0);  // TimeDateStamp: none, so the same resources give the same bytes
  out->Word(0);   // MajorVersion
  out->Word(0);   // MinorVersion
  out->Word(static_cast<std::uint16_t>(named));
  out->Word(static_cast<std::uint16_t>(numbered));
}

template <typename Table>
void WriteKeyedDirectory(ByteWriter* out, const Table& table,
                         const std::map<std::string, std::size_t>& nameOffsets,
                         std::vector<std::uint32_t>::const_iterator target) {
  const auto named = std::count_if(table.begin(), table.end(),
                                   [](const auto& entry) { return !entry.first.name.empty(); });
  // The header gives only the two counts, so named entries must come first in the table, as
  // KeyOrder puts them. `target` must have an offset left for each entry, in the same order.
  WriteDirectoryHeader(out, named, table.size() - named);
  for (const auto& entry : table) {
    const ResourceKey& key = entry.first;
    out->Dword(key.name.empty() ? key.id
                                : kNameFlag | static_cast<std::uint32_t>(nameOffsets.at(key.name)));
    out->Dword(*target++);
  }
}

std::size_t DirectorySize(std::size_t entries) {
  return kDirectorySize + kDirectoryEntrySize * entries;
}

// The VS_VERSIONINFO blocks: each starts on a DWORD and its wLength ends with its last byte
// written, not counting the padding before the next block.
class VersionWriter {
 public:
  // Starts a block whose value follows; returns where it starts, for EndBlock.
  std::size_t BeginBlock(const std::string& key, std::uint16_t valueLength, bool text) {
    // Aligned before `start` is taken, so this padding counts in the enclosing block's length but
    // not in this block's own.
    out_.AlignTo(4);
    const std::size_t start = out_.Size();
    out_.Word(0);  // wLength, set by EndBlock
    out_.Word(valueLength);
    out_.Word(text ? 1 : 0);
    out_.Text(Utf16(key) + u'\0');
    // The value, or the first child block, starts on a DWORD too. The key "CompanyName" ends 30
    // bytes into its block, so its value starts at 32.
    out_.AlignTo(4);
    return start;
  }
  void EndBlock(std::size_t start) {
    // Measures up to the current end, so child blocks must be written and ended before their
    // parent is.
    out_.PatchWord(start, static_cast<std::uint16_t>(out_.Size() - start));
  }
  void StringValue(const std::string& key, const std::string& value) {
    const std::u16string text = Utf16(value) + u'\0';
    // A string's value length counts WORDs, its terminating null among them.
    const std::size_t start = BeginBlock(key, static_cast<std::uint16_t>(text.size()), true);
    out_.Text(text);
    EndBlock(start);
  }
  ByteWriter& Out() { return out_; }

 private:
  ByteWriter out_;
};

std::string VersionText(const std::array<std::uint16_t, 4>& number) {
  return std::to_string(number[0]) + "." + std::to_string(number[1]) + "." +
         std::to_string(number[2]) + "." + std::to_string(number[3]);
}

ByteVector VersionResource(const VersionInfo& version) {
  // In bytes: the thirteen DWORDs written below.
  constexpr std::uint16_t kFixedFileInfoSize = 52;
  const std::uint32_t mostSignificant =
      static_cast<std::uint32_t>(version.number[0]) << 16 | version.number[1];
  const std::uint32_t leastSignificant =
      static_cast<std::uint32_t>(version.number[2]) << 16 | version.number[3];
  VersionWriter writer;
  ByteWriter& out = writer.Out();
  const std::size_t root = writer.BeginBlock("VS_VERSION_INFO", kFixedFileInfoSize, false);
  out.Dword(0xFEEF04BD);        // dwSignature
  out.Dword(0x00010000);        // dwStrucVersion
  out.Dword(mostSignificant);   // dwFileVersionMS
  out.Dword(leastSignificant);  // dwFileVersionLS
  out.Dword(mostSignificant);   // dwProductVersionMS
  out.Dword(leastSignificant);  // dwProductVersionLS
  out.Dword(0x3F);              // dwFileFlagsMask: VS_FFI_FILEFLAGSMASK
  out.Dword(0);                 // dwFileFlags
  out.Dword(0x00000004);        // dwFileOS: VOS__WINDOWS32
  out.Dword(0x00000001);        // dwFileType: VFT_APP
  out.Dword(0);                 // dwFileSubtype
  out.Dword(0);                 // dwFileDateMS
  out.Dword(0);                 // dwFileDateLS

  const std::size_t fileInfo = writer.BeginBlock("StringFileInfo", 0, true);
  // The key is the language and code page in hex, and must agree with the two words of the
  // Translation value below, by which readers find this table.
  const std::size_t table = writer.BeginBlock("080404B0", 0, true);
  const std::string versionText = VersionText(version.number);
  writer.StringValue("CompanyName", version.company);
  writer.StringValue("FileDescription", version.description);
  writer.StringValue("FileVersion", versionText);
  writer.StringValue("LegalCopyright", version.copyright);
  writer.StringValue("ProductName", version.product);
  writer.StringValue("ProductVersion", versionText);
  writer.EndBlock(table);
  writer.EndBlock(fileInfo);

  const std::size_t varInfo = writer.BeginBlock("VarFileInfo", 0, true);
  // A binary value's length counts bytes, unlike a string's: two words make 4.
  const std::size_t translation = writer.BeginBlock("Translation", 4, false);
  out.Word(kChineseSimplified);
  out.Word(kUnicode);
  writer.EndBlock(translation);
  writer.EndBlock(varInfo);
  writer.EndBlock(root);
  return out.Take();
}

// GRPICONDIR: the .ico's directory with each image's resource id in place of its file offset.
ByteVector IconGroup(const IconFile& icon) {
  ByteWriter out;
  out.Word(0);  // idReserved
  out.Word(1);  // idType: icon
  out.Word(static_cast<std::uint16_t>(icon.images.size()));
  // Must number the images as BuildResourceSection does, from 1 in the icon's order, or the group
  // would point to the wrong RT_ICON resources.
  std::uint16_t id = 1;
  for (const IconImage& image : icon.images) {
    // The field is one byte, and 0 stands for 256.
    out.Byte(static_cast<std::uint8_t>(image.width >= 256 ? 0 : image.width));
    out.Byte(static_cast<std::uint8_t>(image.height >= 256 ? 0 : image.height));
    out.Byte(image.colourCount);
    out.Byte(0);  // bReserved
    // The resource compiler writes 1 for the 0 some icon editors leave in the directory.
    out.Word(image.planes != 0 ? image.planes : 1);
    out.Word(image.bitCount);
    out.Dword(static_cast<std::uint32_t>(image.data.size()));
    out.Word(id++);
  }
  return out.Take();
}

}  // namespace

ByteVector LayOutResourceSection(const std::vector<Resource>& resources, std::uint32_t sectionRva) {
  TypeTable types;
  for (const Resource& resource : resources) {
    // The maps sort the resources and hold pointers to their data, so `resources` must stay
    // unchanged until the bytes are written. A repeated type, name and language would replace the
    // earlier one.
    types[resource.type][resource.name][resource.language] = &resource.data;
  }

  // Directories in breadth order: the types', then each type's names', then each name's
  // languages'.
  std::size_t end = DirectorySize(types.size());
  std::vector<std::uint32_t> typeTargets, nameTargets;
  for (const auto& [type, names] : types) {
    typeTargets.push_back(kSubdirectoryFlag | static_cast<std::uint32_t>(end));
    end += DirectorySize(names.size());
  }
  std::size_t leaves = 0;
  for (const auto& [type, names] : types) {
    for (const auto& [name, languages] : names) {
      nameTargets.push_back(kSubdirectoryFlag | static_cast<std::uint32_t>(end));
      end += DirectorySize(languages.size());
      leaves += languages.size();
    }
  }

  // Each name string once, as a length and its UTF-16 units.
  std::map<std::string, std::size_t> nameOffsets;
  std::vector<std::u16string> nameStrings;
  const auto placeName = [&](const ResourceKey& key) {
    if (key.name.empty() || nameOffsets.count(key.name) != 0) return;
    nameOffsets[key.name] = end;
    nameStrings.push_back(Utf16(key.name));
    end += 2 + 2 * nameStrings.back().size();
  };
  for (const auto& [type, names] : types) {
    placeName(type);
    for (const auto& entry : names) placeName(entry.first);
  }
  const std::size_t dataEntries = (end + 3) / 4 * 4;
  std::size_t dataOffset = dataEntries + kDataEntrySize * leaves;

  ByteWriter out;
  WriteKeyedDirectory(&out, types, nameOffsets, typeTargets.cbegin());
  auto nameTarget = nameTargets.cbegin();
  for (const auto& [type, names] : types) {
    WriteKeyedDirectory(&out, names, nameOffsets, nameTarget);
    // Skips the targets this type has used, so the next type starts at its own.
    nameTarget += names.size();
  }
  std::vector<const ByteVector*> data;
  for (const auto& [type, names] : types) {
    for (const auto& [name, languages] : names) {
      WriteDirectoryHeader(&out, 0, languages.size());
      for (const auto& [language, bytes] : languages) {
        out.Dword(language);
        // No subdirectory flag: this is a leaf, pointing to a data entry. `data` grows in step, so
        // its size is the index of the entry being referred to.
        out.Dword(static_cast<std::uint32_t>(dataEntries + kDataEntrySize * data.size()));
        data.push_back(bytes);
      }
    }
  }
  for (const std::u16string& name : nameStrings) {
    out.Word(static_cast<std::uint16_t>(name.size()));
    out.Text(name);
  }
  out.AlignTo(4);
  for (const ByteVector* bytes : data) {
    // Must round just as the AlignTo before each resource's bytes in the last loop does, or the
    // addresses written here would miss the data.
    dataOffset = (dataOffset + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
    out.Dword(sectionRva + static_cast<std::uint32_t>(dataOffset));
    out.Dword(static_cast<std::uint32_t>(bytes->size()));
    out.Dword(0);  // CodePage
    out.Dword(0);  // Reserved
    dataOffset += bytes->size();
  }
  for (const ByteVector* bytes : data) {
    out.AlignTo(kDataAlignment);
    out.Bytes(*bytes);
  }
  return out.Take();
}

ByteVector BuildResourceSection(const IconFile& icon, const VersionInfo& version,
                                const std::string& manifest, std::uint32_t sectionRva) {
  std::vector<Resource> resources;
  std::uint16_t id = 1;
  for (const IconImage& image : icon.images) {
    resources.push_back({{kRtIcon, {}}, {id++, {}}, kLanguageNeutral, image.data});
  }
  // The id is ignored because the key has a name. The order of this list does not matter, as the
  // layout sorts it: the version, added last, comes before the manifest.
  resources.push_back({{kRtGroupIcon, {}}, {0, kIconGroupName}, kLanguageNeutral, IconGroup(icon)});
  resources.push_back(
      {{kRtManifest, {}}, {1, {}}, kLanguageNeutral, ByteVector(manifest.begin(), manifest.end())});
  resources.push_back({{kRtVersion, {}}, {1, {}}, kChineseSimplified, VersionResource(version)});
  return LayOutResourceSection(resources, sectionRva);
}
