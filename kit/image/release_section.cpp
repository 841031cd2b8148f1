#include "image/release_section.h"

#include <stdexcept>

#include "base/sha256.h"
#include "format/byte_set_record.h"
#include "format/little_endian.h"
#include "format/release_layout.h"

namespace {
void Append32(ByteVector& bytes, std::uint64_t value) {
  if (value > kLargestReleaseSection) throw std::length_error("release section over 4 GB");
  bytes.resize(bytes.size() + 4);
  WriteLittleEndian32(&bytes[bytes.size() - 4], static_cast<std::uint32_t>(value));
}

// Overwrites four bytes that must already exist; unlike Append32 it does not grow the buffer.
void Put32(ByteVector& bytes, std::size_t at, std::uint64_t value) {
  if (value > kLargestReleaseSection) throw std::length_error("release section over 4 GB");
  WriteLittleEndian32(&bytes[at], static_cast<std::uint32_t>(value));
}

// Two 32-bit words precede the payload, so a payload of 100 bytes makes a record of 108.
ByteVector RecordHeader(std::uint64_t size) {
  if (size > 0x7FFFFFFF) throw std::length_error("payload over 2 GB");
  ByteVector header;
  Append32(header, BYTE_SET_RECORD_DIMENSIONS);
  Append32(header, size);
  return header;
}

std::uint32_t FlagsOf(const PayloadFile& file, bool archive, bool gameExecutable) {
  std::uint32_t flags = 0;
  if (file.removal == Removal::kDelete) flags |= kPayloadGoesOnRemoval;
  if (archive) flags |= kPayloadIsArchive;
  if (gameExecutable) flags |= kPayloadIsGameExecutable;
  return flags;
}
}  // namespace

ReleaseSectionPlan PlanReleaseSection(const ReleaseSpec& spec, const ByteVector& picture,
                                      const std::vector<std::uint64_t>& sizes) {
  const std::vector<PayloadFile> files = InstalledFiles(spec);
  if (sizes.size() != files.size()) throw std::invalid_argument("a size per payload");
  ReleaseSectionPlan plan;
  ByteVector& head = plan.head;
  head.assign(kReleaseMagic, kReleaseMagic + sizeof kReleaseMagic);
  Append32(head, kReleaseEntryCount);
  head.resize(kReleaseHeadSize);
  const auto place = [&head](std::size_t at, std::uint64_t offset, std::uint64_t size) {
    Put32(head, at, offset);
    Put32(head, at + 4, size);
  };
  const auto entryAt = [](ReleaseEntry entry) {
    return kReleaseTableOffset + entry * kReleaseEntryBytes;
  };
  const auto addTextAt = [&](std::size_t at, const std::string& text) {
    place(at, head.size(), text.size() + 1);
    head.insert(head.end(), text.begin(), text.end());
    head.push_back(0);
  };
  const auto addText = [&](ReleaseEntry entry, const std::string& text) {
    addTextAt(entryAt(entry), text);
  };
  addText(kMarkerEntry, spec.marker);
  addText(kTitleEntry, spec.title);
  addText(kMissingFolderTextEntry, spec.missingFolderText);
  addText(kNoticeTextEntry, spec.noticeText);
  addText(kNoticeCaptionEntry, spec.noticeCaption);
  addText(kForumEntry, spec.forum);
  place(entryAt(kPictureEntry), head.size(), picture.size());
  head.insert(head.end(), picture.begin(), picture.end());
  addText(kGameExecutableNameEntry, spec.gameExecutableName);

  const std::size_t editionsAt = head.size();
  for (const Edition& edition : spec.editions) {
    head.insert(head.end(), edition.sha256.begin(), edition.sha256.end());
    head.insert(head.end(), edition.name.begin(), edition.name.end());
    head.push_back(0);
  }
  place(entryAt(kEditionsEntry), editionsAt, head.size() - editionsAt);
  if (spec.keepOriginals)
    addText(kOriginalsFolderEntry, OriginalsFolderOf(spec));
  else
    place(entryAt(kOriginalsFolderEntry), head.size(), 0);

  // The table first, filled in as its items follow it.
  const std::size_t tableAt = head.size();
  place(entryAt(kPayloadTableEntry), tableAt, files.size() * kPayloadEntryBytes);
  head.resize(tableAt + files.size() * kPayloadEntryBytes);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::size_t row = tableAt + i * kPayloadEntryBytes;
    const bool archive = spec.archive && i == 0;
    const bool gameExecutable = spec.gameExecutable && i + 1 == files.size();
    Put32(head, row, FlagsOf(files[i], archive, gameExecutable));
    addTextAt(row + 4, files[i].name);
    place(row + 4 + 2 * kReleaseEntryBytes, head.size(), kDigestSize);
    plan.digestAt.push_back(head.size());
    head.resize(head.size() + kDigestSize);
  }
  std::uint64_t at = head.size();
  for (std::size_t i = 0; i < files.size(); ++i) {
    plan.recordHeaders.push_back(RecordHeader(sizes[i]));
    const std::uint64_t recordSize = plan.recordHeaders.back().size() + sizes[i];
    place(tableAt + i * kPayloadEntryBytes + 4 + kReleaseEntryBytes, at, recordSize);
    at += recordSize;
  }
  plan.size = at;
  if (plan.size > kLargestReleaseSection) throw std::length_error("release section over 4 GB");
  return plan;
}

ByteVector ReleaseSectionBytes(const ReleaseSpec& spec, const ByteVector& picture,
                               const std::vector<ByteVector>& payloads) {
  std::vector<std::uint64_t> sizes;
  for (const ByteVector& bytes : payloads) sizes.push_back(bytes.size());
  ReleaseSectionPlan plan = PlanReleaseSection(spec, picture, sizes);
  // Without digests digestAt is empty and nothing is hashed. The digests must be in `head` before
  // it is moved out below.
  for (std::size_t i = 0; i < plan.digestAt.size(); ++i) {
    Sha256 hash;
    hash.Update(payloads[i].data(), payloads[i].size());
    const Digest digest = hash.Finish();
    std::copy(digest.begin(), digest.end(), plan.head.begin() + plan.digestAt[i]);
  }
  ByteVector section = std::move(plan.head);
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    section.insert(section.end(), plan.recordHeaders[i].begin(), plan.recordHeaders[i].end());
    section.insert(section.end(), payloads[i].begin(), payloads[i].end());
  }
  return section;
}
