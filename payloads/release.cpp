#include "payloads/release.h"

#include "format/release_layout.h"
#include "platform/platform.h"

namespace {
struct Entry {
  const unsigned char* bytes;
  size_t size;
};

bool EntryOf(const unsigned char* section, size_t size, uint32_t index, Entry* entry) {
  const unsigned char* table = section + kReleaseTableOffset + index * kReleaseEntryBytes;
  const size_t offset = ReadLittleEndian32(table);
  const size_t length = ReadLittleEndian32(table + 4);
  if (offset > size || length > size - offset) return false;
  *entry = {section + offset, length};
  return true;
}

// UTF-8 ending in its only zero byte, not empty.
bool ReadText(const unsigned char* section, size_t size, uint32_t index, const char** text) {
  Entry entry;
  if (!EntryOf(section, size, index, &entry) || entry.size < 2) return false;
  for (size_t i = 0; i + 1 < entry.size; ++i)
    if (entry.bytes[i] == 0) return false;
  if (entry.bytes[entry.size - 1] != 0) return false;
  *text = reinterpret_cast<const char*>(entry.bytes);
  return true;
}

bool ReadPayload(const unsigned char* section, size_t size, uint32_t recordIndex,
                 uint32_t nameIndex, PatchPayload* payload) {
  Entry record;
  if (!ReadText(section, size, nameIndex, &payload->fileName) ||
      !EntryOf(section, size, recordIndex, &record) || record.size < BYTE_SET_RECORD_HEADER_SIZE)
    return false;
  payload->record = record.bytes;
  return BYTE_SET_RECORD_HEADER_SIZE + RecordSize(record.bytes) == record.size;
}

// Empty, or exactly a digest.
bool ReadDigest(const unsigned char* section, size_t size, uint32_t index,
                const unsigned char** digest) {
  Entry entry;
  if (!EntryOf(section, size, index, &entry)) return false;
  *digest = entry.size ? entry.bytes : nullptr;
  return entry.size == 0 || entry.size == kDigestSize;
}

// Empty, or a text.
bool ReadOptionalText(const unsigned char* section, size_t size, uint32_t index,
                      const char** text) {
  Entry entry;
  if (!EntryOf(section, size, index, &entry)) return false;
  *text = nullptr;
  return entry.size == 0 || ReadText(section, size, index, text);
}

// Each edition is its digest and a name ending in a zero byte, up to the table's end.
size_t EditionSize(const unsigned char* at, size_t left) {
  if (left <= kDigestSize + 1 || at[kDigestSize] == 0) return 0;
  for (size_t i = kDigestSize + 1; i < left; ++i)
    if (at[i] == 0) return i + 1;
  return 0;
}

Release loaded;
}  // namespace

bool NextEdition(const Release& release, size_t* at, ReleaseEdition* edition) {
  if (!release.editions || *at >= release.editionsSize) return false;
  const unsigned char* here = release.editions + *at;
  const size_t size = EditionSize(here, release.editionsSize - *at);
  if (size == 0) return false;
  *edition = {here, reinterpret_cast<const char*>(here + kDigestSize)};
  *at += size;
  return true;
}

bool ReadRelease(const unsigned char* section, size_t size, Release* release) {
  if (size < kReleaseHeadSize) return false;
  for (size_t i = 0; i < sizeof kReleaseMagic; ++i)
    if (section[i] != kReleaseMagic[i]) return false;
  if (ReadLittleEndian32(section + sizeof kReleaseMagic) != kReleaseEntryCount) return false;
  Entry picture;
  if (!ReadText(section, size, kMarkerEntry, &release->marker) ||
      !ReadText(section, size, kTitleEntry, &release->title) ||
      !ReadText(section, size, kMissingFolderTextEntry, &release->missingFolderText) ||
      !ReadText(section, size, kNoticeTextEntry, &release->noticeText) ||
      !ReadText(section, size, kNoticeCaptionEntry, &release->noticeCaption) ||
      !ReadText(section, size, kForumEntry, &release->forum) ||
      !EntryOf(section, size, kPictureEntry, &picture) ||
      !ReadPayload(section, size, kArchiveRecordEntry, kArchiveNameEntry, &release->archive) ||
      !ReadPayload(section, size, kGameExecutableRecordEntry, kGameExecutableNameEntry,
                   &release->gameExecutable))
    return false;
  release->archive.goesOnRemoval = true;
  release->gameExecutable.goesOnRemoval = false;
  release->picture = picture.bytes;
  release->pictureSize = picture.size;
  Entry editions;
  if (!EntryOf(section, size, kEditionsEntry, &editions) ||
      !ReadOptionalText(section, size, kOriginalsFolderEntry, &release->originalsFolder) ||
      !ReadDigest(section, size, kArchiveDigestEntry, &release->archive.digest) ||
      !ReadDigest(section, size, kGameExecutableDigestEntry, &release->gameExecutable.digest))
    return false;
  release->editions = editions.size ? editions.bytes : nullptr;
  release->editionsSize = editions.size;
  for (size_t at = 0; at < editions.size;) {
    const size_t edition = EditionSize(editions.bytes + at, editions.size - at);
    if (edition == 0) return false;
    at += edition;
  }
  // What the options compare with: our own payloads, by their digests.
  const bool optionsOn = release->editions || release->originalsFolder;
  if (optionsOn && (!release->archive.digest || !release->gameExecutable.digest)) return false;
  return true;
}

bool LoadRelease() {
  // What the release program wrote into this program for one game.
  const ProgramBytes section = OwnImageSection(kReleaseSectionName);
  return section.data && ReadRelease(section.data, section.size, &loaded);
}

const Release& CurrentRelease() { return loaded; }

const PatchPayload& InstalledPayload(int index) {
  return index == kArchivePayload ? loaded.archive : loaded.gameExecutable;
}
