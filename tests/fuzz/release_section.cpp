// The release section as any bytes, as a damaged or crafted program would carry it: the program
// takes it or refuses it, and what it takes lies inside the section.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "payloads/payloads.h"
#include "payloads/release.h"

namespace {
struct Section {
  const unsigned char* start;
  size_t size;

  void CheckInside(const void* at, size_t length) const {
    const auto* bytes = static_cast<const unsigned char*>(at);
    if (length == 0) return;
    if (!bytes || bytes < start || length > size || bytes > start + size - length) abort();
  }
  void CheckText(const char* text) const {
    if (text) CheckInside(text, strlen(text) + 1);
  }
};

// A name with a drive, a stream, an empty level or a "." or ".." level: one that could lead out of
// the game folder.
bool LeadsOut(const char* name) {
  if (strchr(name, ':') || strchr(name, '/')) return true;
  for (const char* level = name;;) {
    const char* end = strchr(level, '\\');
    const size_t length = end ? static_cast<size_t>(end - level) : strlen(level);
    if (length == 0 || (level[0] == '.' && (length == 1 || (length == 2 && level[1] == '.'))))
      return true;
    if (!end) return false;
    level = end + 1;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of its own, so that a read past it is caught however the input lies in memory.
  unsigned char* copy = static_cast<unsigned char*>(malloc(size ? size : 1));
  memcpy(copy, data, size);
  const Section section = {copy, size};
  Release release;
  if (ReadRelease(copy, size, &release)) {
    for (const char* text : {release.marker, release.title, release.missingFolderText,
                             release.noticeText, release.noticeCaption, release.forum,
                             release.gameExecutableName, release.originalsFolder})
      section.CheckText(text);
    section.CheckInside(release.picture, release.pictureSize);
    if (release.payloadCount < 1 || release.payloadCount > static_cast<int>(kMaxPayloads)) abort();
    for (int i = 0; i < release.payloadCount; ++i) {
      const PatchPayload* payload = &release.payloads[i];
      section.CheckText(payload->fileName);
      if (LeadsOut(payload->fileName)) abort();
      section.CheckInside(payload->record, 8);
      section.CheckInside(payload->bytes(), payload->size());
      if (payload->digest) section.CheckInside(payload->digest, 32);
    }
    section.CheckInside(release.editions, release.editionsSize);
    ReleaseEdition edition;
    for (size_t at = 0; NextEdition(release, &at, &edition);) {
      section.CheckInside(edition.sha256, 32);
      section.CheckText(edition.name);
    }
  }
  free(copy);
  return 0;
}
