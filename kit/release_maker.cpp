#include "release_maker.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/sha256.h"
#include "checks/game_executable_check.h"
#include "checks/icon_file.h"
#include "checks/picture_check.h"
#include "image/pe_image.h"
#include "image/release_section.h"
#include "image/resource_section.h"
#include "image/signing.h"
#include "input_file.h"
#include "release_keys.h"
#include "xp3.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kChunk = 1 << 20;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A new file to write, in place of any of that name.
File Create(const fs::path& path) {
#ifdef _WIN32
  return File(_wfopen(LongPathForm(path).c_str(), L"wb"), std::fclose);
#else
  return File(std::fopen(path.c_str(), "wb"), std::fclose);
#endif
}

// Writes bytes to the release, adding them to its checksum.
class ReleaseWriter {
 public:
  explicit ReleaseWriter(FILE* file) : file_(file) {}
  bool Write(const std::uint8_t* data, std::size_t size) {
    checkSum_.Update(data, size);
    written_ += size;
    return std::fwrite(data, 1, size, file_) == size;
  }
  bool Write(const ByteVector& bytes) { return Write(bytes.data(), bytes.size()); }
  // Copies the whole file, which must still be `size` bytes long.
  bool Copy(const fs::path& path, std::uint64_t size, std::vector<std::uint8_t>& buffer) {
    InputFile in(path);
    if (!in.IsOpen()) return false;
    std::uint64_t copied = 0;
    while (copied < size) {
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - copied));
      const std::size_t got = in.ReadAt(copied, buffer.data(), wanted);
      if (got == 0 || !Write(buffer.data(), got)) return false;
      copied += got;
    }
    std::uint8_t beyond;
    return in.ReadAt(size, &beyond, 1) == 0 && !in.Failed();
  }
  std::uint32_t CheckSum() { return checkSum_.Finish(written_); }

 private:
  FILE* file_;
  PeCheckSum checkSum_;
  std::uint64_t written_ = 0;
};

bool ReplaceFile(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  return MoveFileExW(LongPathForm(from).c_str(), LongPathForm(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

Digest DigestOfFile(const fs::path& path, std::vector<std::uint8_t>& buffer) {
  InputFile in(path);
  Sha256 hash;
  for (std::uint64_t at = 0, got; (got = in.ReadAt(at, buffer.data(), buffer.size())) > 0;
       at += got)
    hash.Update(buffer.data(), got);
  return hash.Finish();
}

std::uint64_t FileSize(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}
}  // namespace

std::string RecordOf(const ReleaseSpec& spec) {
  const auto path = [](const fs::path& file) { return Utf8Of(fs::absolute(file)); };
  const auto& number = spec.version.number;
  nlohmann::ordered_json record = {
      {release_key::kArchive, path(*spec.archive)},
      {release_key::kArchiveName, spec.archiveName},
      {release_key::kGameExecutable, path(*spec.gameExecutable)},
      {release_key::kGameExecutableName, spec.gameExecutableName},
      {release_key::kMarker, spec.marker},
      {release_key::kTitle, spec.title},
      {release_key::kMissingFolderText, spec.missingFolderText},
      {release_key::kNoticeText, spec.noticeText},
      {release_key::kNoticeCaption, spec.noticeCaption},
      {release_key::kForum, spec.forum},
      {release_key::kPicture, path(spec.picture)},
      {release_key::kIcon, path(spec.icon)},
      {release_key::kVersion,
       {{release_key::kCompany, spec.version.company},
        {release_key::kProduct, spec.version.product},
        {release_key::kDescription, spec.version.description},
        {release_key::kVersionNumber, std::to_string(number[0]) + "." + std::to_string(number[1]) +
                                          "." + std::to_string(number[2]) + "." +
                                          std::to_string(number[3])},
        {release_key::kCopyright, spec.version.copyright}}},
      {release_key::kOutput, spec.output},
  };
  if (!spec.editions.empty()) {
    nlohmann::ordered_json editions = nlohmann::ordered_json::array();
    for (const Edition& edition : spec.editions)
      editions.push_back({{release_key::kEditionName, edition.name},
                          {release_key::kEditionSha256, HexOf(edition.sha256)}});
    record[release_key::kEditions] = editions;
  }
  if (spec.keepOriginals) record["originals_folder"] = OriginalsFolderOf(spec);
  return record.dump(2) + "\n";
}

fs::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
  return fs::u8path(text);
#else
  return fs::path(text);
#endif
}

std::string Utf8Of(const fs::path& path) {
#ifdef _WIN32
  return path.u8string();
#else
  return path.string();
#endif
}

ReleaseResult MakeRelease(const ReleaseJob& job,
                          const std::function<void(const std::string&)>& report) {
  const ReleaseSpec& spec = job.spec;
  const fs::path& archivePath = *spec.archive;
  const fs::path& gamePath = *spec.gameExecutable;
  ReleaseResult result;
  std::vector<std::string>& faults = result.faults;

  xp3::FileSource archive(archivePath);
  if (!archive.IsOpen()) {
    faults.push_back("archive: cannot be read: " + archive.Fault());
  } else {
    const xp3::CheckReport check = xp3::CheckArchive(archive);
    if (!check.fault.empty())
      faults.push_back("archive: " + check.fault);
    else
      report("archive " + Utf8Of(archivePath) + ": " + SizeText(archive.Size()) + ", " +
             std::to_string(check.entries) + " entries, read in full as the engine reads them");
  }
  const std::string gameFault = CheckGameExecutable(gamePath);
  if (!gameFault.empty())
    faults.push_back("game_executable: " + gameFault);
  else
    report("game_executable " + Utf8Of(gamePath) + ": " +
           SizeText(FileSize(gamePath)) + ", a 32-bit Windows program");
  const std::uint64_t archiveSize = FileSize(archivePath);
  const std::uint64_t gameSize = FileSize(gamePath);
  if (archiveSize + gameSize > job.payloadLimit)
    faults.push_back("archive, game_executable: together " + SizeText(archiveSize + gameSize) +
                     ", more than the " + SizeText(job.payloadLimit) +
                     " the 32-bit program can carry (a larger one may no longer start)");

  ByteVector picture;
  std::string fault;
  int width = 0, height = 0;
  if (!ReadFileBytes(spec.picture, kPictureFileLimit, &picture, &fault))
    faults.push_back("picture: " + fault);
  else if (!(fault = CheckPicture(picture, &width, &height)).empty())
    faults.push_back("picture: " + fault);
  else
    report("picture " + Utf8Of(spec.picture) + ": a JPEG of " + std::to_string(width) + "×" +
           std::to_string(height) + " that the program decodes");

  ByteVector iconBytes;
  IconFile icon;
  if (!ReadFileBytes(spec.icon, kIconFileLimit, &iconBytes, &fault) ||
      !ReadIconFile(iconBytes, &icon, &fault))
    faults.push_back("icon: " + fault);
  else
    report("icon " + Utf8Of(spec.icon) + ": " + std::to_string(icon.images.size()) +
           " images, 32×32 and 16×16 among them");

  ByteVector genericBytes;
  GenericProgram generic;
  if (!ReadFileBytes(job.genericProgram, kProgramFileLimit, &genericBytes, &fault) ||
      !generic.Read(std::move(genericBytes), &fault))
    faults.push_back("the generic program " + Utf8Of(job.genericProgram) + ": " + fault);
  if (!faults.empty()) return result;

  const ByteVector resources =
      BuildResourceSection(icon, spec.version, generic.manifest(), generic.resourceAddress());
  std::vector<Digest> digests;
  if (OptionsNeedDigests(spec)) {
    std::vector<std::uint8_t> hashBuffer(kChunk);
    digests = {DigestOfFile(archivePath, hashBuffer), DigestOfFile(gamePath, hashBuffer)};
  }
  const ReleaseSectionPlan plan =
      PlanReleaseSection(spec, picture, {archiveSize, gameSize}, digests);
  const ByteVector start = generic.ReleaseStart(resources, plan.size);

  std::error_code error;
  fs::create_directories(job.outputFolder, error);
  const fs::path target = job.outputFolder / PathFromUtf8(spec.output);
  const fs::path partial = job.outputFolder / PathFromUtf8("." + spec.output + ".partial");
  std::vector<std::uint8_t> buffer(kChunk);
  {
    File out = Create(partial);
    if (!out) {
      faults.push_back("output: cannot write " + Utf8Of(partial) + ": " + std::strerror(errno));
      return result;
    }
    ReleaseWriter writer(out.get());
    const ByteVector padding(generic.TailPadding(plan.size), 0);
    bool written = writer.Write(start) && writer.Write(plan.head);
    written = written && writer.Write(plan.recordHeaders[0]);
    if (written && !writer.Copy(archivePath, archiveSize, buffer)) {
      faults.push_back("archive: changed or unreadable while the release was written");
      written = false;
    }
    written = written && writer.Write(plan.recordHeaders[1]);
    if (written && !writer.Copy(gamePath, gameSize, buffer)) {
      faults.push_back("game_executable: changed or unreadable while the release was written");
      written = false;
    }
    written = written && writer.Write(padding);
    std::uint8_t checkSum[4];
    const std::uint32_t sum = writer.CheckSum();
    for (int i = 0; i < 4; ++i) checkSum[i] = static_cast<std::uint8_t>(sum >> (8 * i));
    written = written && std::fseek(out.get(), generic.checkSumOffset(), SEEK_SET) == 0 &&
              std::fwrite(checkSum, 1, 4, out.get()) == 4 && std::fflush(out.get()) == 0;
    if (!written) {
      if (faults.empty())
        faults.push_back("output: cannot write " + Utf8Of(partial) + ": " + std::strerror(errno));
      out.reset();
      fs::remove(partial, error);
      return result;
    }
  }

  fs::path finished = partial;
  if (spec.signing) {
    const fs::path signedPartial = job.outputFolder / PathFromUtf8("." + spec.output + ".signed");
    const std::string signFault = SignRelease(partial, signedPartial, *spec.signing);
    fs::remove(partial, error);
    if (!signFault.empty()) {
      fs::remove(signedPartial, error);
      faults.push_back(signFault);
      return result;
    }
    report("signing: signed with " + Utf8Of(spec.signing->pkcs12));
    finished = signedPartial;
  }
  if (!ReplaceFile(finished, target)) {
    faults.push_back("output: cannot replace " + Utf8Of(target) + ": " + std::strerror(errno));
    fs::remove(finished, error);
    return result;
  }
  result.release = target;
  result.size = FileSize(target);
  result.sha256 = HexOf(DigestOfFile(target, buffer));
  return result;
}
