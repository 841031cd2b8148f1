// What the release program writes from any names, texts, payloads and editions, the program's
// reader takes and gives back exactly: every payload in installation order, with its name, bytes,
// flags and digest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "format/release_layout.h"
#include "image/release_section.h"
#include "payloads/release.h"

namespace {
// Touches every byte the reader hands out, so a sanitizer sees any that lies outside the section.
void ReadEverything(const Release& release) {
  volatile std::size_t sum = 0;
  for (const char* text :
       {release.marker, release.title, release.missingFolderText, release.noticeText,
        release.noticeCaption, release.forum, release.gameExecutableName})
    sum = sum + std::strlen(text);
  if (release.originalsFolder) sum = sum + std::strlen(release.originalsFolder);
  for (int p = 0; p < release.payloadCount; ++p) {
    const PatchPayload& payload = release.payloads[p];
    sum = sum + std::strlen(payload.fileName);
    for (std::size_t i = 0; i < payload.size(); ++i) sum = sum + payload.bytes()[i];
    for (std::size_t i = 0; i < kDigestSize; ++i) sum = sum + payload.digest[i];
  }
  for (std::size_t i = 0; i < release.pictureSize; ++i) sum = sum + release.picture[i];
  std::size_t at = 0;
  ReleaseEdition edition;
  while (NextEdition(release, &at, &edition))
    sum = sum + edition.sha256[31] + std::strlen(edition.name);
}

// Letters, digits, '-' and '_' of `text`: a name the release file lets through whatever the input.
std::string NameCharacters(const std::string& text) {
  std::string name;
  for (const char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_')
      name += c;
  return name;
}

// A name below the folder made from `text`, its levels where `text` has '\', at most as many as
// the program reads; `prefix` keeps it apart from the others (it ends in '-', which no index
// holds).
std::string PayloadName(const std::string& prefix, const std::string& text) {
  std::string name = prefix;
  std::size_t levels = 1, start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\\', start), text.size());
    name += NameCharacters(text.substr(start, end - start));
    if (end == text.size() || ++levels > kMaxNameLevels) break;
    name += "\\d";
    start = end + 1;
  }
  return name;
}

struct Input {
  ReleaseSpec spec;
  ByteVector picture;
  std::vector<ByteVector> payloads;  // in the order of InstalledFiles
};

// The input cut at each 0xFF byte into the release's values; texts lose their zero bytes, which
// the release file never lets through, and empty ones stand for a default. Part 12 says which
// files the release carries: its first byte's bits the archive, the game executable and kept
// originals, its second the number of further files, each a name and its bytes; editions follow.
Input InputOf(const std::vector<std::string>& parts) {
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
  Input input;
  ReleaseSpec& spec = input.spec;
  const std::string carried = part(12) + std::string(2, '\0');
  const bool withArchive = !(carried[0] & 1), withGame = !(carried[0] & 2);
  spec.keepOriginals = carried[0] & 4;
  const std::size_t further = static_cast<unsigned char>(carried[1]) % 16;
  spec.archiveName = "a-" + NameCharacters(text(0)) + ".xp3";
  spec.gameExecutableName = "g-" + NameCharacters(text(1)) + ".exe";
  spec.marker = text(2);
  spec.title = text(3);
  spec.missingFolderText = text(4);
  spec.noticeText = text(5);
  spec.noticeCaption = text(6);
  // An address the kit takes (format/forum_address.h), a thread's path made of the input.
  spec.forum = "https://bbs.example.org/" + NameCharacters(text(7));
  spec.output = "o-" + NameCharacters(text(8)) + ".exe";
  input.picture = bytes(9);
  if (withArchive) {
    spec.archive = "archive";
    input.payloads.push_back(bytes(11));
  }
  std::size_t next = 13;
  for (std::size_t f = 0; f < further; ++f, next += 2) {
    const std::string name = PayloadName("p" + std::to_string(f) + "-", part(next));
    spec.files.push_back({"file", name, part(next).size() % 2 ? Removal::kKeep : Removal::kDelete});
    input.payloads.push_back(bytes(next + 1));
  }
  // At least one file: the release file refuses a release of none.
  if (withGame || input.payloads.empty()) {
    spec.gameExecutable = "game";
    input.payloads.push_back(bytes(10));
  }
  for (std::size_t i = next; i < parts.size(); ++i) {
    Edition edition;
    edition.name = text(i);
    for (std::size_t k = 0; k < edition.sha256.size(); ++k)
      edition.sha256[k] = static_cast<std::uint8_t>(edition.name[k % edition.name.size()] + k);
    spec.editions.push_back(edition);
  }
  return input;
}

void Expect(bool holds) {
  if (!holds) std::abort();
}

ByteVector BytesOf(const PatchPayload& payload) {
  return ByteVector(payload.bytes(), payload.bytes() + payload.size());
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
  const Input input = InputOf(parts);
  const ReleaseSpec& spec = input.spec;
  const ByteVector written = ReleaseSectionBytes(spec, input.picture, input.payloads);
  Release read;
  Expect(ReadRelease(written.data(), written.size(), &read));
  ReadEverything(read);
  Expect(read.marker == spec.marker && read.title == spec.title &&
         read.missingFolderText == spec.missingFolderText && read.noticeText == spec.noticeText &&
         read.noticeCaption == spec.noticeCaption && read.forum == spec.forum &&
         read.gameExecutableName == spec.gameExecutableName);
  Expect(ByteVector(read.picture, read.picture + read.pictureSize) == input.picture);
  const std::vector<PayloadFile> installed = InstalledFiles(spec);
  Expect(read.payloadCount == static_cast<int>(installed.size()));
  for (std::size_t i = 0; i < installed.size(); ++i) {
    const PatchPayload& payload = read.payloads[i];
    const bool isGame = spec.gameExecutable && i + 1 == installed.size();
    Expect(payload.fileName == installed[i].name && BytesOf(payload) == input.payloads[i]);
    Expect(payload.goesOnRemoval == (installed[i].removal == Removal::kDelete) &&
           payload.isGameExecutable == isGame && payload.isArchive == (spec.archive && i == 0));
    Sha256 hash;
    hash.Update(input.payloads[i].data(), input.payloads[i].size());
    Expect(std::memcmp(payload.digest, hash.Finish().data(), kDigestSize) == 0);
  }
  Expect(read.gameExecutable ==
         (spec.gameExecutable ? &read.payloads[installed.size() - 1] : nullptr));
  Expect((read.originalsFolder != nullptr) == spec.keepOriginals);
  if (read.originalsFolder) Expect(read.originalsFolder == OriginalsFolderOf(spec));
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
