// What the release program writes from any names, texts, payloads and editions, the program's
// reader takes and gives back exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/release_section.h"
#include "payloads/release.h"

namespace {
// Touches every byte the reader hands out, so a sanitizer sees any that lies outside the section.
void ReadEverything(const Release& release) {
  volatile std::size_t sum = 0;
  for (const char* text : {release.marker, release.title, release.missingFolderText,
                           release.noticeText, release.noticeCaption, release.forum,
                           release.archive.fileName, release.gameExecutable.fileName})
    sum = sum + std::strlen(text);
  if (release.originalsFolder) sum = sum + std::strlen(release.originalsFolder);
  for (const PatchPayload* payload : {&release.archive, &release.gameExecutable}) {
    for (std::size_t i = 0; i < payload->size(); ++i) sum = sum + payload->bytes()[i];
    if (payload->digest)
      for (std::size_t i = 0; i < 32; ++i) sum = sum + payload->digest[i];
  }
  for (std::size_t i = 0; i < release.pictureSize; ++i) sum = sum + release.picture[i];
  std::size_t at = 0;
  ReleaseEdition edition;
  while (NextEdition(release, &at, &edition))
    sum = sum + edition.sha256[31] + std::strlen(edition.name);
}

// The input cut at each 0xFF byte into the release's values; texts lose their zero bytes, which
// the release file never lets through, and empty ones stand for a default.
ReleaseSpec SpecOf(const std::vector<std::string>& parts, ByteVector* picture, ByteVector* game,
                   ByteVector* archive) {
  const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string(); };
  const auto text = [&](std::size_t i) {
    std::string value = part(i);
    value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
    return value.empty() ? std::string("x") : value;
  };
  const auto bytes = [&](std::size_t i) {
    const std::string value = part(i);
    return ByteVector(value.begin(), value.end());
  };
  ReleaseSpec spec;
  spec.archiveName = text(0);
  spec.gameExecutableName = text(1);
  spec.marker = text(2);
  spec.title = text(3);
  spec.missingFolderText = text(4);
  spec.noticeText = text(5);
  spec.noticeCaption = text(6);
  spec.forum = text(7);
  spec.output = text(8) + ".exe";
  *picture = bytes(9);
  *game = bytes(10);
  *archive = bytes(11);
  for (std::size_t i = 12; i < parts.size(); ++i) {
    Edition edition;
    edition.name = text(i);
    for (std::size_t k = 0; k < edition.sha256.size(); ++k)
      edition.sha256[k] = static_cast<std::uint8_t>(edition.name[k % edition.name.size()] + k);
    spec.editions.push_back(edition);
  }
  spec.keepOriginals = part(8).size() % 2 == 1;
  return spec;
}

void Expect(bool holds) {
  if (!holds) std::abort();
}

std::string BytesOf(const PatchPayload& payload) {
  return std::string(reinterpret_cast<const char*>(payload.bytes()), payload.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  ByteVector picture, game, archive;
  const ReleaseSpec spec = SpecOf(parts, &picture, &game, &archive);
  const ByteVector written = ReleaseSectionBytes(spec, picture, game, archive);
  Release read;
  Expect(ReadRelease(written.data(), written.size(), &read));
  ReadEverything(read);
  Expect(read.marker == spec.marker && read.title == spec.title &&
         read.missingFolderText == spec.missingFolderText && read.noticeText == spec.noticeText &&
         read.noticeCaption == spec.noticeCaption && read.forum == spec.forum);
  Expect(read.archive.fileName == spec.archiveName &&
         read.gameExecutable.fileName == spec.gameExecutableName);
  Expect(ByteVector(read.picture, read.picture + read.pictureSize) == picture);
  Expect(BytesOf(read.archive) == std::string(archive.begin(), archive.end()));
  Expect(BytesOf(read.gameExecutable) == std::string(game.begin(), game.end()));
  Expect((read.originalsFolder != nullptr) == spec.keepOriginals);
  std::size_t at = 0, count = 0;
  ReleaseEdition edition;
  while (NextEdition(read, &at, &edition)) {
    Expect(count < spec.editions.size() && edition.name == spec.editions[count].name &&
           std::memcmp(edition.sha256, spec.editions[count].sha256.data(), 32) == 0);
    ++count;
  }
  Expect(count == spec.editions.size());
  return 0;
}
