#include "payloads/release.h"

#include <string.h>

#include "format/file_name_case.h"
#include "format/forum_address.h"
#include "platform/platform.h"

namespace {
struct Entry {
  const unsigned char* bytes;
  size_t size;
};

// The item an (offset, size) pair at `pair` describes, when it lies inside the section.
bool EntryAt(const unsigned char* section, size_t size, const unsigned char* pair, Entry* entry) {
  const size_t offset = ReadLittleEndian32(pair);
  const size_t length = ReadLittleEndian32(pair + 4);
  // Written as a subtraction because offset + length could wrap where size_t has 32 bits. In a
  // section of 100 bytes, offset 90 with length 20 fails, as 20 > 10; offset 100 with length 0
  // passes as an empty entry.
  if (offset > size || length > size - offset) return false;
  *entry = {section + offset, length};
  return true;
}

bool EntryOf(const unsigned char* section, size_t size, uint32_t index, Entry* entry) {
  // The pair itself is read without a bounds check here: ReadRelease compares the section's size
  // with kReleaseHeadSize before it asks for an entry.
  return EntryAt(section, size, section + kReleaseTableOffset + index * kReleaseEntryBytes, entry);
}

// UTF-8 ending in its only zero byte, not empty.
bool IsText(const Entry& entry) {
  // The shortest text is one character and its zero byte. The size is tested first, as an empty
  // entry has no last byte to read.
  if (entry.size < 2 || entry.bytes[entry.size - 1] != 0) return false;
  return memchr(entry.bytes, 0, entry.size - 1) == nullptr;
}

bool ReadText(const unsigned char* section, size_t size, uint32_t index, const char** text) {
  Entry entry;
  if (!EntryOf(section, size, index, &entry) || !IsText(entry)) return false;
  *text = reinterpret_cast<const char*>(entry.bytes);
  return true;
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
  // With a 32-byte digest and the name "1.0", the zero byte is at index 35 and the edition takes
  // 36 bytes. An empty name or a missing zero byte gives 0, which callers take as the end or as
  // damage.
  if (left <= kDigestSize + 1 || at[kDigestSize] == 0) return 0;
  for (size_t i = kDigestSize + 1; i < left; ++i)
    if (at[i] == 0) return i + 1;
  return 0;
}

bool IsNameCharacter(char c) {
  // The cast lets bytes of 0x80 and above, as in UTF-8 names, pass where char is signed. The first
  // test also keeps a zero byte from strchr, which would find the list's own terminator. The
  // backslash is not listed because IsPayloadName splits there.
  return static_cast<unsigned char>(c) >= 0x20 && !strchr("<>:\"/|?*", c);
}

// One row of the payload table: its flags, then the entries of its name, record and digest.
bool ReadPayload(const unsigned char* section, size_t size, const unsigned char* row,
                 PatchPayload* payload) {
  const uint32_t flags = ReadLittleEndian32(row);
  Entry name, record, digest;
  if ((flags & ~kPayloadFlagsKnown) || !EntryAt(section, size, row + 4, &name) || !IsText(name) ||
      !EntryAt(section, size, row + 4 + kReleaseEntryBytes, &record) ||
      !EntryAt(section, size, row + 4 + 2 * kReleaseEntryBytes, &digest))
    return false;
  payload->fileName = reinterpret_cast<const char*>(name.bytes);
  payload->record = record.bytes;
  payload->digest = digest.bytes;
  payload->goesOnRemoval = (flags & kPayloadGoesOnRemoval) != 0;
  payload->isArchive = (flags & kPayloadIsArchive) != 0;
  payload->isGameExecutable = (flags & kPayloadIsGameExecutable) != 0;
  return IsPayloadName(payload->fileName) && record.size >= BYTE_SET_RECORD_HEADER_SIZE &&
         BYTE_SET_RECORD_HEADER_SIZE + RecordSize(record.bytes) == record.size &&
         digest.size == kDigestSize;
}

// At least one payload, each named once; the archive, if any, is the first and goes on removal;
// the game executable, if any, is the last and has the game executable's name.
bool ReadPayloads(const unsigned char* section, size_t size, Release* release) {
  Entry table;
  if (!EntryOf(section, size, kPayloadTableEntry, &table) || table.size == 0 ||
      table.size % kPayloadEntryBytes || table.size / kPayloadEntryBytes > kMaxPayloads)
    return false;
  release->payloadCount = static_cast<int>(table.size / kPayloadEntryBytes);
  release->gameExecutable = nullptr;
  for (int i = 0; i < release->payloadCount; ++i) {
    PatchPayload& payload = release->payloads[i];
    if (!ReadPayload(section, size, table.bytes + i * kPayloadEntryBytes, &payload)) return false;
    for (int j = 0; j < i; ++j)
      if (SameNtfsName(release->payloads[j].fileName, payload.fileName)) return false;
    if (payload.isArchive && (i != 0 || !payload.goesOnRemoval || payload.isGameExecutable))
      return false;
    if (!payload.isGameExecutable) continue;
    if (i + 1 != release->payloadCount || payload.goesOnRemoval ||
        strcmp(payload.fileName, release->gameExecutableName) != 0)
      return false;
    release->gameExecutable = &payload;
  }
  return true;
}

// ReadRelease writes into this as it checks, so after a failed load it may be partly filled and is
// not to be used.
Release loaded;
}  // namespace

// Bare names joined by '\', at most kMaxNameLevels of them: nothing that leads above or beside
// the program's folder (no drive, no leading '\', no "." or ".." level, no stream).
bool IsPayloadName(const char* name) {
  for (uint32_t levels = 1;; ++levels) {
    const char* end = strchr(name, '\\');
    const size_t length = end ? static_cast<size_t>(end - name) : strlen(name);
    // An empty level comes from a leading, trailing or doubled backslash.
    if (length == 0 || levels > kMaxNameLevels) return false;
    // So "data\..\x" is refused at its second level.
    if (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'))) return false;
    for (size_t i = 0; i < length; ++i)
      if (!IsNameCharacter(name[i])) return false;
    if (!end) return true;
    name = end + 1;
  }
}

// `*at` moves on only when an edition is returned. After ReadRelease has walked the table, a size
// of 0 cannot come up inside it.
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
  Entry picture, editions;
  if (!ReadText(section, size, kMarkerEntry, &release->marker) ||
      !ReadText(section, size, kTitleEntry, &release->title) ||
      !ReadText(section, size, kMissingFolderTextEntry, &release->missingFolderText) ||
      !ReadText(section, size, kNoticeTextEntry, &release->noticeText) ||
      !ReadText(section, size, kNoticeCaptionEntry, &release->noticeCaption) ||
      !ReadText(section, size, kForumEntry, &release->forum) ||
      // Handed to the shell as it is: held to the kit's rule here too.
      !IsForumAddress(release->forum) || !EntryOf(section, size, kPictureEntry, &picture) ||
      !ReadText(section, size, kGameExecutableNameEntry, &release->gameExecutableName) ||
      !IsPayloadName(release->gameExecutableName) ||
      !EntryOf(section, size, kEditionsEntry, &editions) ||
      !ReadOptionalText(section, size, kOriginalsFolderEntry, &release->originalsFolder) ||
      (release->originalsFolder && !IsPayloadName(release->originalsFolder)) ||
      !ReadPayloads(section, size, release))
    return false;
  release->picture = picture.bytes;
  release->pictureSize = picture.size;
  release->editions = editions.size ? editions.bytes : nullptr;
  release->editionsSize = editions.size;
  for (size_t at = 0; at < editions.size;) {
    const size_t edition = EditionSize(editions.bytes + at, editions.size - at);
    if (edition == 0) return false;
    at += edition;
  }
  return true;
}

bool LoadRelease() {
  // What the release program wrote into this program for one game.
  const ProgramBytes section = OwnImageSection(kReleaseSectionName);
  return section.data && ReadRelease(section.data, section.size, &loaded);
}

const Release& CurrentRelease() { return loaded; }

int InstalledPayloadCount() { return loaded.payloadCount; }

// The index is not checked: it must be from 0 to InstalledPayloadCount() - 1.
const PatchPayload& InstalledPayload(int index) { return loaded.payloads[index]; }
