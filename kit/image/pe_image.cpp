/*
 * Checks a generic program held in memory and builds the start of a release from it.
 * GenericProgram::Read must return true first, as it sets the offsets and sections the other
 * methods rely on. ReleaseStart then copies what lies before the resources, puts new resources in,
 * moves the relocations behind them and describes a last section, .release, whose bytes and
 * TailPadding are to follow the returned ones. PeCheckSum adds up a file given in pieces, and
 * Patch adds fields filled in later.
 */
#include "image/pe_image.h"

#include <cstring>

#include "checks/pe_headers.h"
#include "format/little_endian.h"

namespace {
constexpr std::uint32_t kResourceDirectory = 2, kRelocationDirectory = 5, kSecurityDirectory = 4;
constexpr std::uint32_t kManifestType = 24;
constexpr std::uint32_t kInitialisedData = 0x00000040, kReadable = 0x40000000;
constexpr std::uint32_t kPage = 4096;

std::uint16_t Read16(const ByteVector& bytes, std::size_t at) {
  return ReadLittleEndian16(&bytes[at]);
}
std::uint32_t Read32(const ByteVector& bytes, std::size_t at) {
  return ReadLittleEndian32(&bytes[at]);
}
void Write16(ByteVector& bytes, std::size_t at, std::uint32_t value) {
  WriteLittleEndian16(&bytes[at], static_cast<std::uint16_t>(value));
}
void Write32(ByteVector& bytes, std::size_t at, std::uint32_t value) {
  WriteLittleEndian32(&bytes[at], value);
}
std::uint64_t AlignUp(std::uint64_t value, std::uint32_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}
// Whether `size` bytes at `at` lie within `total`. The fields are 32-bit and the sums 64-bit, so
// no sum wraps around.
bool Inside(std::uint64_t at, std::uint64_t size, std::uint64_t total) {
  return at <= total && size <= total - at;
}
bool PowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }
// The loader's bounds on the file alignment.
constexpr std::uint32_t kSmallestFileAlignment = 512, kLargestFileAlignment = 65536;

// The first entry of a resource directory with this id (or the first of all, id < 0), as an
// offset in the section; 0 when there is none.
std::uint32_t FindEntry(const ByteVector& image, std::uint32_t section, std::uint32_t size,
                        std::uint32_t directory, long id) {
  // `directory` and the offsets in entries count from the section's start, so `section` is added
  // just for the reads. A 16-byte header comes before the 8-byte entries.
  if (!Inside(directory, 16, size)) return 0;
  const std::uint32_t named = Read16(image, section + directory + 12);
  const std::uint32_t ids = Read16(image, section + directory + 14);
  for (std::uint32_t i = 0; i < named + ids; ++i) {
    const std::uint64_t entry = directory + 16 + std::uint64_t{8} * i;
    if (!Inside(entry, 8, size)) return 0;
    // Named entries come before those with ids, so with one named entry an id is looked for from i
    // = 1, at directory + 24.
    if (id >= 0 && (i < named || Read32(image, section + entry) != static_cast<std::uint32_t>(id)))
      continue;
    // The high bit, set when the offset leads to another directory, is left in for the caller to
    // test.
    return Read32(image, section + entry + 4);
  }
  return 0;
}
}  // namespace

bool GenericProgram::Read(ByteVector image, std::string* fault) {
  // Replaced before the checks, so after a refusal the object holds the refused image.
  image_ = std::move(image);
  const ByteVector& in = image_;
  const std::uint64_t size = in.size();
  const auto refuse = [fault](const std::string& why) {
    *fault = why;
    return false;
  };
  if (size < kDosHeaderSize || in[0] != 'M' || in[1] != 'Z')
    return refuse("is not a Windows program");
  // Every offset in the headers is 32-bit.
  if (size > 0xFFFFFFFFu) return refuse("is larger than a Windows program can be");
  const std::uint32_t pe = Read32(in, kPeOffsetField);
  if (!Inside(pe, kOptionalHeaderAt, size) || std::memcmp(&in[pe], "PE\0\0", 4) != 0)
    return refuse("is not a Windows program (no PE header)");
  const PeFileHeader header = ReadPeFileHeader(&in[pe + kPeSignatureSize]);
  const std::uint32_t sectionCount = header.sectionCount;
  const std::uint32_t optionalSize = header.optionalHeaderSize;
  optionalHeader_ = pe + kOptionalHeaderAt;
  if (!Inside(optionalHeader_, optionalSize, size) || optionalSize < 96)
    return refuse("has a truncated optional header");
  const PeOptionalFields optional = ReadPeOptionalFields(&in[optionalHeader_]);
  const std::uint16_t magic = optional.magic;
  if (magic != 0x10B && magic != 0x20B) return refuse("is neither a PE32 nor a PE32+ image");
  const std::uint32_t directoriesAt = magic == 0x10B ? 96 : 112;
  if (optionalSize < directoriesAt) return refuse("has a truncated optional header");
  directories_ = optionalHeader_ + directoriesAt;
  directoryCount_ = Read32(in, directories_ - 4);
  // Directory 5 is the highest one read, so at least six must exist. Sixteen take 128 bytes, which
  // in PE32+ asks for an optional header of 240.
  if (directoryCount_ <= kRelocationDirectory ||
      std::uint64_t{8} * directoryCount_ > optionalSize - directoriesAt)
    return refuse("has too few data directories");
  sectionAlignment_ = optional.sectionAlignment;
  fileAlignment_ = optional.fileAlignment;
  headersSize_ = optional.headersSize;
  checkSumOffset_ = optionalHeader_ + kCheckSumField;
  sectionTable_ = optionalHeader_ + optionalSize;
  if (!PowerOfTwo(fileAlignment_) || fileAlignment_ < kSmallestFileAlignment ||
      fileAlignment_ > kLargestFileAlignment || !PowerOfTwo(sectionAlignment_) ||
      sectionAlignment_ < fileAlignment_ || headersSize_ > size)
    return refuse("has unusable alignments");
  if (Read32(in, directories_ + 8 * kSecurityDirectory + 4) != 0)
    return refuse("is signed; the release is made from the unsigned generic program");

  sections_.clear();
  // `end` is where the next section with bytes in the file must start: headers of 0x400 and a
  // first section of 0x600 put the second at 0xA00. Without gaps or overlaps, ReleaseStart can
  // copy everything before the resources as one run.
  std::uint64_t end = headersSize_;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t at = sectionTable_ + std::uint64_t{kSectionHeaderSize} * i;
    if (!Inside(at, kSectionHeaderSize, headersSize_))
      return refuse("has a truncated section table");
    const PeSection section = ReadPeSection(&in[at]);
    if (section.name == ".release") return refuse("already carries a release");
    if (section.rawSize != 0) {
      if (section.rawOffset != end) return refuse("has sections out of order in the file");
      end = std::uint64_t{section.rawOffset} + section.rawSize;
      if (end > size) return refuse("has sections that run past the end of the file");
    }
    sections_.push_back(section);
  }
  if (end != size) return refuse("has data after its last section");
  if (!Inside(sectionTable_, std::uint64_t{kSectionHeaderSize} * (sectionCount + 1), headersSize_))
    return refuse("has no room in its headers for another section");

  const std::uint32_t resources = Read32(in, directories_ + 8 * kResourceDirectory);
  resourceIndex_ = sections_.size();
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].virtualAddress == resources && resources != 0) resourceIndex_ = i;
  if (resourceIndex_ == sections_.size()) return refuse("has no resource section");
  const std::uint32_t relocations = Read32(in, directories_ + 8 * kRelocationDirectory);
  // New resources may differ in size and shift whatever follows. Relocations can move, since the
  // directory entry that locates them is rewritten; code or data there would be referred to by
  // addresses that no longer hold.
  for (std::size_t i = resourceIndex_ + 1; i < sections_.size(); ++i) {
    const PeSection& after = sections_[i];
    if (after.name != ".reloc" || relocations < after.virtualAddress ||
        relocations >= std::uint64_t{after.virtualAddress} + after.virtualSize)
      return refuse("has sections other than its relocations after its resources");
    // The release copies them from the file.
    if (after.virtualSize > after.rawSize) return refuse("has relocations not all in the file");
  }

  // Three levels lead to the manifest: its type, then the first name, then that name's first
  // language. The first two results must be directories (high bit set), the last a 16-byte data
  // entry.
  const PeSection& rsrc = sections_[resourceIndex_];
  const std::uint32_t type = FindEntry(in, rsrc.rawOffset, rsrc.rawSize, 0, kManifestType);
  const std::uint32_t name =
      (type & 0x80000000) ? FindEntry(in, rsrc.rawOffset, rsrc.rawSize, type & 0x7FFFFFFF, -1) : 0;
  const std::uint32_t language =
      (name & 0x80000000) ? FindEntry(in, rsrc.rawOffset, rsrc.rawSize, name & 0x7FFFFFFF, -1) : 0;
  if (!name || !language || (language & 0x80000000) || !Inside(language, 16, rsrc.rawSize))
    return refuse("carries no manifest");
  // Unlike the directory offsets, this is an address in the loaded image: 0x50A0 in a section
  // loaded at 0x5000 and stored at 0x3000 is file offset 0x30A0. An address below the section is
  // refused before the subtraction can wrap.
  const std::uint32_t dataAddress = Read32(in, rsrc.rawOffset + language);
  const std::uint32_t dataSize = Read32(in, rsrc.rawOffset + language + 4);
  if (dataAddress < rsrc.virtualAddress ||
      !Inside(dataAddress - rsrc.virtualAddress, dataSize, rsrc.rawSize))
    return refuse("has a damaged manifest");
  const std::uint32_t dataAt = rsrc.rawOffset + (dataAddress - rsrc.virtualAddress);
  manifest_.assign(reinterpret_cast<const char*>(&in[dataAt]), dataSize);
  return true;
}

ByteVector GenericProgram::ReleaseStart(const ByteVector& resources,
                                        std::uint64_t releaseSize) const {
  const PeSection& oldResources = sections_[resourceIndex_];
  ByteVector out(image_.begin(),
                 image_.begin() + (oldResources.rawOffset ? oldResources.rawOffset : headersSize_));
  std::vector<PeSection> sections(sections_.begin(), sections_.begin() + resourceIndex_);
  // The new resources take the old ones' address, so the sections before them keep theirs.
  std::uint64_t nextAddress = oldResources.virtualAddress;
  const auto add = [&](const std::string& name, const std::uint8_t* bytes, std::uint64_t size,
                       std::uint32_t characteristics) {
    PeSection section;
    section.name = name;
    section.virtualSize = static_cast<std::uint32_t>(size);
    section.virtualAddress = static_cast<std::uint32_t>(nextAddress);
    section.rawSize = static_cast<std::uint32_t>(AlignUp(size, fileAlignment_));
    section.rawOffset = static_cast<std::uint32_t>(out.size());
    section.characteristics = characteristics;
    // Without `bytes` the section gets a header with its padded size and nothing is appended.
    if (bytes) {
      out.insert(out.end(), bytes, bytes + size);
      out.resize(section.rawOffset + section.rawSize);
    }
    nextAddress = AlignUp(nextAddress + size, sectionAlignment_);
    sections.push_back(section);
  };
  add(".rsrc", resources.data(), resources.size(), kInitialisedData | kReadable);
  std::uint32_t relocationAddress = 0;
  for (std::size_t i = resourceIndex_ + 1; i < sections_.size(); ++i) {
    const PeSection& relocation = sections_[i];
    const std::uint32_t old = Read32(image_, directories_ + 8 * kRelocationDirectory);
    // The directory keeps its distance from the section's start. With 0x1000 alignment, resources
    // of 0x2345 at 0x5000 end at 0x7345, so the relocations go to 0x8000.
    relocationAddress = static_cast<std::uint32_t>(nextAddress) + (old - relocation.virtualAddress);
    add(relocation.name, &image_[relocation.rawOffset], relocation.virtualSize,
        relocation.characteristics);
    // Restores the raw size from the file in place of the one `add` rounded up from the virtual
    // size. Read made sure it covers the virtual size, so the resize cuts off no relocations.
    sections.back().rawSize = relocation.rawSize;
    out.resize(sections.back().rawOffset + relocation.rawSize);
  }
  // Wine maps a section's pages from the file, lazily, only when they start on a page of the file
  // (otherwise it reads the whole section at start); Windows pages every section in on demand.
  out.resize(AlignUp(out.size(), kPage));
  add(".release", nullptr, releaseSize, kInitialisedData | kReadable);

  const std::uint32_t fileHeader = optionalHeader_ - kFileHeaderSize;
  Write16(out, fileHeader + kSectionCountField, static_cast<std::uint32_t>(sections.size()));
  std::uint32_t initialisedData = 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const PeSection& section = sections[i];
    const std::size_t at = sectionTable_ + kSectionHeaderSize * i;
    // Clears the entry's old contents, which also pads short names with zeros; `.release` fills
    // all eight bytes and has no terminator.
    std::memset(&out[at], 0, kSectionHeaderSize);
    std::memcpy(&out[at], section.name.data(), section.name.size());
    Write32(out, at + kSectionVirtualSizeField, section.virtualSize);
    Write32(out, at + kSectionAddressField, section.virtualAddress);
    Write32(out, at + kSectionRawSizeField, section.rawSize);
    Write32(out, at + kSectionRawOffsetField, section.rawSize ? section.rawOffset : 0);
    Write32(out, at + kSectionCharacteristicsField, section.characteristics);
    if (section.characteristics & kInitialisedData) initialisedData += section.rawSize;
  }
  Write32(out, optionalHeader_ + kInitialisedDataField, initialisedData);
  // `nextAddress` has been rounded up past .release, which makes it the size of the whole image.
  Write32(out, optionalHeader_ + kImageSizeField, static_cast<std::uint32_t>(nextAddress));
  Write32(out, checkSumOffset_, 0);
  Write32(out, directories_ + 8 * kResourceDirectory, sections[resourceIndex_].virtualAddress);
  Write32(out, directories_ + 8 * kResourceDirectory + 4,
          static_cast<std::uint32_t>(resources.size()));
  if (relocationAddress) Write32(out, directories_ + 8 * kRelocationDirectory, relocationAddress);
  return out;
}

// Makes up the difference to the rounded raw size in the .release header, so ReleaseStart must be
// given the same `releaseSize`: 1000 bytes at an alignment of 512 need 24, an exact multiple 0.
std::uint32_t GenericProgram::TailPadding(std::uint64_t releaseSize) const {
  return static_cast<std::uint32_t>(AlignUp(releaseSize, fileAlignment_) - releaseSize);
}

void PeCheckSum::Update(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  // The last piece ended halfway through a 16-bit word, so this byte is its high half: 01 02 03
  // and then 04 gives 0x0201 + 0x03 + 0x0400, the same as in one piece.
  if (odd_) {
    sum_ += static_cast<std::uint64_t>(data[0]) << 8;
    ++data;
    --size;
    odd_ = false;
  }
  std::uint64_t sum = 0;
  const std::size_t words = size / 2;
  for (std::size_t i = 0; i < words; ++i)
    sum += static_cast<std::uint32_t>(data[2 * i] | data[2 * i + 1] << 8);
  sum_ += sum;
  if (size % 2) {
    sum_ += data[size - 1];
    odd_ = true;
  }
}

// Adds bytes without taking old ones out, so their places must have been summed as zeros. `offset`
// counts from the file's start, as its parity picks the half of the word: 0x12 at offset 5 adds
// 0x1200.
void PeCheckSum::Patch(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    sum_ += static_cast<std::uint64_t>(data[i]) << (8 * ((offset + i) % 2));
}

std::uint32_t PeCheckSum::Finish(std::uint64_t fileSize) {
  // Folds the carries back into 16 bits: 0x2FFFF becomes 0x10001, then 2. The file size is added
  // after that, so the result may exceed 16 bits.
  std::uint64_t sum = sum_;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + fileSize);
}
