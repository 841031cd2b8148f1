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

void Put32(ByteVector& bytes, std::size_t at, std::uint64_t value) {
  WriteLittleEndian32(&bytes[at], static_cast<std::uint32_t>(value));
}

ByteVector RecordHeader(std::uint64_t size) {
  if (size > 0x7FFFFFFF) throw std::length_error("payload over 2 GB");
  ByteVector header;
  Append32(header, BYTE_SET_RECORD_DIMENSIONS);
  Append32(header, size);
  return header;
}
}  // namespace

bool OptionsNeedDigests(const ReleaseSpec& spec) {
  return !spec.editions.empty() || spec.keepOriginals;
}

std::string OriginalsFolderOf(const ReleaseSpec& spec) {
  return spec.output.substr(0, spec.output.size() - 4) + ".originals";
}

ReleaseSectionPlan PlanReleaseSection(const ReleaseSpec& spec, const ByteVector& picture,
                                      std::uint64_t gameExecutableSize, std::uint64_t archiveSize,
                                      const PayloadDigests& digests) {
  ReleaseSectionPlan plan;
  ByteVector& head = plan.head;
  head.assign(kReleaseMagic, kReleaseMagic + sizeof kReleaseMagic);
  Append32(head, kReleaseEntryCount);
  head.resize(kReleaseHeadSize);
  const auto place = [&head](ReleaseEntry entry, std::uint64_t offset, std::uint64_t size) {
    Put32(head, kReleaseTableOffset + entry * kReleaseEntryBytes, offset);
    Put32(head, kReleaseTableOffset + entry * kReleaseEntryBytes + 4, size);
  };
  const auto addText = [&](ReleaseEntry entry, const std::string& text) {
    place(entry, head.size(), text.size() + 1);
    head.insert(head.end(), text.begin(), text.end());
    head.push_back(0);
  };
  addText(kArchiveNameEntry, spec.archiveName);
  addText(kGameExecutableNameEntry, spec.gameExecutableName);
  addText(kMarkerEntry, spec.marker);
  addText(kTitleEntry, spec.title);
  addText(kMissingFolderTextEntry, spec.missingFolderText);
  addText(kNoticeTextEntry, spec.noticeText);
  addText(kNoticeCaptionEntry, spec.noticeCaption);
  addText(kForumEntry, spec.forum);
  place(kPictureEntry, head.size(), picture.size());
  head.insert(head.end(), picture.begin(), picture.end());

  const std::size_t editionsAt = head.size();
  for (const Edition& edition : spec.editions) {
    head.insert(head.end(), edition.sha256.begin(), edition.sha256.end());
    head.insert(head.end(), edition.name.begin(), edition.name.end());
    head.push_back(0);
  }
  place(kEditionsEntry, editionsAt, head.size() - editionsAt);
  if (spec.keepOriginals)
    addText(kOriginalsFolderEntry, OriginalsFolderOf(spec));
  else
    place(kOriginalsFolderEntry, head.size(), 0);
  const auto addDigest = [&](ReleaseEntry entry, const Digest& digest) {
    const bool needed = OptionsNeedDigests(spec);
    place(entry, head.size(), needed ? digest.size() : 0);
    if (needed) head.insert(head.end(), digest.begin(), digest.end());
  };
  addDigest(kArchiveDigestEntry, digests.archive);
  addDigest(kGameExecutableDigestEntry, digests.gameExecutable);

  const ByteVector gameHeader = RecordHeader(gameExecutableSize);
  place(kGameExecutableRecordEntry, head.size(), gameHeader.size() + gameExecutableSize);
  head.insert(head.end(), gameHeader.begin(), gameHeader.end());
  const std::uint64_t archiveAt = head.size() + gameExecutableSize;
  plan.archiveRecordHeader = RecordHeader(archiveSize);
  place(kArchiveRecordEntry, archiveAt, plan.archiveRecordHeader.size() + archiveSize);
  plan.size = archiveAt + plan.archiveRecordHeader.size() + archiveSize;
  if (plan.size > kLargestReleaseSection) throw std::length_error("release section over 4 GB");
  return plan;
}

ByteVector ReleaseSectionBytes(const ReleaseSpec& spec, const ByteVector& picture,
                               const ByteVector& gameExecutable, const ByteVector& archive) {
  const auto digestOf = [](const ByteVector& bytes) {
    Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.Finish();
  };
  const PayloadDigests digests = {digestOf(archive), digestOf(gameExecutable)};
  ReleaseSectionPlan plan =
      PlanReleaseSection(spec, picture, gameExecutable.size(), archive.size(), digests);
  ByteVector section = std::move(plan.head);
  section.insert(section.end(), gameExecutable.begin(), gameExecutable.end());
  section.insert(section.end(), plan.archiveRecordHeader.begin(), plan.archiveRecordHeader.end());
  section.insert(section.end(), archive.begin(), archive.end());
  return section;
}
