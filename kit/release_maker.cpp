#include "release_maker.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "archive_warnings.h"
#include "base/sha256.h"
#include "checks/game_executable_check.h"
#include "checks/icon_file.h"
#include "checks/picture_check.h"
#include "checks/windows_dll_check.h"
#include "image/pe_image.h"
#include "image/release_section.h"
#include "image/resource_section.h"
#include "image/signing.h"
#include "input_file.h"
#include "release_keys.h"
#include "windows_names.h"
#include "xp3.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {
// One mebibyte, 1,048,576 bytes: the most that PassPayload and the final digest read at a time.
constexpr std::size_t kChunk = 1 << 20;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A new file to write, in place of any of that name.
File Create(const fs::path& path) {
#ifdef _WIN32
  // If the file cannot be opened the File holds null, for which unique_ptr does not call fclose.
  // MakeRelease tests for that before it writes.
  return File(_wfopen(LongPathForm(path).c_str(), L"wb"), std::fclose);
#else
  return File(std::fopen(path.c_str(), "wb"), std::fclose);
#endif
}

// Writes bytes to the release, adding them to its checksum.
class ReleaseWriter {
 public:
  // The file stays owned by the caller and must outlive the writer. It may be null as long as
  // nothing is written, which is how MakeRelease holds a writer when faults rule out a release.
  explicit ReleaseWriter(FILE* file) : file_(file) {}
  // A failure sticks: later calls skip fwrite and return false, so a chain of writes can be judged
  // by its last result. The checksum and the count still move on, which matters little as a failed
  // release is removed.
  bool Write(const std::uint8_t* data, std::size_t size) {
    checkSum_.Update(data, size);
    written_ += size;
    failed_ = failed_ || std::fwrite(data, 1, size, file_) != size;
    return !failed_;
  }
  bool Write(const ByteVector& bytes) { return Write(bytes.data(), bytes.size()); }
  // Writes over bytes written as zeros before.
  bool Patch(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    // The offset counts from the start of the file and must fit a long. The file position is left
    // behind the patched bytes, so everything that is appended with Write has to come first. The
    // count of bytes written stays as it is, because these were counted when their zeros went out.
    checkSum_.Patch(offset, data, size);
    failed_ = failed_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
              std::fwrite(data, 1, size, file_) != size;
    return !failed_;
  }
  // The length of the file is part of a PE checksum, so this is asked for only after the last
  // Write and Patch.
  std::uint32_t CheckSum() { return checkSum_.Finish(written_); }

 private:
  FILE* file_;
  PeCheckSum checkSum_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
};

// Takes the place of an existing file. MakeRelease gives two names within the output folder, so
// this is a rename and not a copy between volumes.
bool ReplaceFile(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  return MoveFileExW(LongPathForm(from).c_str(), LongPathForm(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// The buffer's size sets how much is read at a time, so it must not be empty.
Digest DigestOfFile(const fs::path& path, std::vector<std::uint8_t>& buffer) {
  InputFile in(path);
  Sha256 hash;
  for (std::uint64_t at = 0, got; (got = in.ReadAt(at, buffer.data(), buffer.size())) > 0;
       at += got)
    hash.Update(buffer.data(), got);
  return hash.Finish();
}

// A size that cannot be told counts as 0. The fault for such a file comes from opening it, in
// CheckPayload or PassPayload.
std::uint64_t FileSize(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// The key that names each installed file's source in a fault, in the order of InstalledFiles.
std::vector<std::string> SourceKeys(const ReleaseSpec& spec) {
  // MakeRelease pairs these with the payloads by index, so a change of order in InstalledFiles has
  // to be made here too. An archive, two files and a game executable give "archive",
  // "files[1].source", "files[2].source", "game_executable".
  std::vector<std::string> keys;
  if (spec.archive) keys.push_back(release_key::kArchive);
  for (std::size_t i = 0; i < spec.files.size(); ++i)
    keys.push_back(std::string(release_key::kFiles) + "[" + std::to_string(i + 1) + "]." +
                   release_key::kFileSource);
  if (spec.gameExecutable) keys.push_back(release_key::kGameExecutable);
  return keys;
}

// The keys of the files carried, as the payload limit's fault names them together.
std::string CarriedKeys(const ReleaseSpec& spec) {
  // The files are named once however many there are, so the longest result is "archive, files,
  // game_executable".
  std::string keys;
  const auto add = [&keys](const char* key) {
    keys += (keys.empty() ? "" : ", ") + std::string(key);
  };
  if (spec.archive) add(release_key::kArchive);
  if (!spec.files.empty()) add(release_key::kFiles);
  if (spec.gameExecutable) add(release_key::kGameExecutable);
  return keys;
}

// Goes by the installed name, not the source's. An entry of "files" installed under an .xp3 name
// is therefore checked as an archive, just like the one under "archive".
bool IsArchive(const PayloadFile& file) { return HasExtension(file.name, ".xp3"); }

// Checks a file installation writes as what its installed name's extension says it is, where that
// needs only a part of it: a program, a DLL the game loads, or any bytes; an archive is checked as
// it is read (PassPayload). "" and what it is (`*what`), or the fault; `log` receives what the
// check read, and `*machine` a program's or a DLL's machine.
std::string CheckPayload(const PayloadFile& file, bool isGameExecutable, std::uint16_t gameMachine,
                         std::string* what, ReadLog* log, std::uint16_t* machine) {
  const std::uint64_t size = FileSize(file.source);
  if (HasExtension(file.name, ".exe")) {
    const std::string fault = CheckGuiProgram(
        file.source, isGameExecutable ? "the game executable" : "a file named .exe", machine, log);
    if (!fault.empty()) return fault;
    *what = SizeText(size) + (*machine == kMachineI386 ? ", a 32-bit Windows program"
                                                       : ", a 64-bit Windows program");
  } else if (HasExtension(file.name, ".dll") || HasExtension(file.name, ".tpm")) {
    const std::string fault = CheckWindowsDll(file.source, gameMachine, machine, log);
    if (!fault.empty()) return fault;
    *what = SizeText(size) + ", a Windows DLL for " + MachineName(*machine);
  } else {
    const InputFile in(file.source);
    if (!in.IsOpen()) return "cannot be read: " + in.Fault();
    *what = SizeText(in.Size());
  }
  return "";
}

std::string Changed(const std::string& how) { return "changed while it was read: " + how; }

// Reads a payload once, from its start to its end, giving each piece to `take` (the copy into the
// release and the digest): an archive is checked from the same pieces, and any other payload is
// held to the bytes its check read before (`log`) and to the size it had then. "" and, for an
// archive, what it is (`*what`) and its entries' names (`*entryNames`), or the fault.
std::string PassPayload(const PayloadFile& file, std::uint64_t checkedSize, ReadLog& log,
                        const xp3::Sink& take, std::string* what,
                        std::vector<std::string>* entryNames) {
  xp3::FileSource source(file.source);
  if (!source.IsOpen()) return "cannot be read: " + source.Fault();
  InputFile& in = source.file();
  if (in.Size() != checkedSize)
    return Changed(SizeText(checkedSize) + " when checked, " + SizeText(in.Size()) + " now");
  if (IsArchive(file)) {
    xp3::CheckReport check = xp3::CheckArchiveInOnePass(source, take);
    if (!check.fault.empty()) return check.fault;
    *entryNames = std::move(check.names);
    *what = SizeText(in.Size()) + ", " + std::to_string(check.entries) +
            " entries, read in full as the engine reads them";
  } else {
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(checkedSize, kChunk)));
    for (std::uint64_t at = 0; at < checkedSize;) {
      const std::size_t got = in.ReadAt(
          at, buffer.data(),
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), checkedSize - at)));
      if (got == 0)
        return in.Failed() ? "cannot be read" : Changed("cut short at byte " + std::to_string(at));
      take(buffer.data(), got);
      log.Pass(at, buffer.data(), got);
      at += got;
    }
    const std::string fault = log.Fault();
    if (!fault.empty()) return fault;
  }
  std::uint8_t beyond;
  if (in.ReadAt(checkedSize, &beyond, 1) != 0)
    return Changed("it holds more than the " + SizeText(checkedSize) + " checked");
  return in.Failed() ? "cannot be read" : "";
}
}  // namespace

// The texts in the spec must be UTF-8, as dump throws on anything else. Signing is left out.
std::string RecordOf(const ReleaseSpec& spec) {
  // The stated return type lets the choices below give either a path or nullptr, which becomes
  // JSON null.
  const auto path = [](const fs::path& file) -> nlohmann::ordered_json {
    return Utf8Of(fs::absolute(file));
  };
  const auto& number = spec.version.number;
  nlohmann::ordered_json record = {
      {release_key::kArchive, spec.archive ? path(*spec.archive) : nullptr},
      {release_key::kArchiveName, spec.archiveName},
      {release_key::kGameExecutable, spec.gameExecutable ? path(*spec.gameExecutable) : nullptr},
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
  // Made an array from the start, so a release without further files records [] and not null.
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const PayloadFile& file : spec.files)
    files.push_back({{release_key::kFileSource, path(file.source)},
                     {release_key::kFileName, file.name},
                     {release_key::kFileRemoval, file.removal == Removal::kKeep
                                                     ? release_key::kRemovalKeep
                                                     : release_key::kRemovalDelete}});
  record[release_key::kFiles] = files;
  if (!spec.editions.empty()) {
    nlohmann::ordered_json editions = nlohmann::ordered_json::array();
    for (const Edition& edition : spec.editions)
      editions.push_back({{release_key::kEditionName, edition.name},
                          {release_key::kEditionSha256, HexOf(edition.sha256)}});
    record[release_key::kEditions] = editions;
  }
  if (spec.keepOriginals) record[release_key::kOriginalsFolder] = OriginalsFolderOf(spec);
  return record.dump(2) + "\n";
}

// On Windows a path made from a plain string would be read in the system's code page, so UTF-8 has
// to be named. Elsewhere the bytes are taken as they are. Utf8Of is the way back.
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
  ReleaseResult result;
  std::vector<std::string>& faults = result.faults;

  result.warnings = ArchiveNameWarnings(spec);

  const std::vector<PayloadFile> payloads = InstalledFiles(spec);
  const std::vector<std::string> keys = SourceKeys(spec);
  // What was checked, each line reported once its input is read as far as its check goes: an
  // archive only in the pass that copies it, below.
  std::vector<std::string> checked(payloads.size());
  std::vector<ReadLog> logs(payloads.size());
  std::vector<std::string> payloadFaults(payloads.size()), whats(payloads.size());
  // A DLL the game loads is of its program's machine, so the game executable (the last payload)
  // is checked first; without one, or with one refused, of either machine the engine runs as.
  std::uint16_t gameMachine = kGameMachineUnknown;
  if (spec.gameExecutable) {
    const std::size_t last = payloads.size() - 1;
    std::uint16_t machine = kGameMachineUnknown;
    payloadFaults[last] = CheckPayload(payloads[last], true, kGameMachineUnknown, &whats[last],
                                       &logs[last], &machine);
    if (payloadFaults[last].empty()) gameMachine = machine;
  }
  std::vector<std::uint64_t> sizes;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    sizes.push_back(FileSize(payloads[i].source));
    total += sizes.back();
    if (IsArchive(payloads[i])) continue;
    const bool isGameExecutable = spec.gameExecutable && i + 1 == payloads.size();
    const bool further = !isGameExecutable;
    std::uint16_t machine = kGameMachineUnknown;
    if (!isGameExecutable)
      payloadFaults[i] =
          CheckPayload(payloads[i], false, gameMachine, &whats[i], &logs[i], &machine);
    const std::string& payloadFault = payloadFaults[i];
    const std::string& what = whats[i];
    if (!payloadFault.empty())
      faults.push_back(keys[i] + ": " + payloadFault);
    else
      checked[i] = keys[i] + " " + Utf8Of(payloads[i].source) + ": " + what +
                   (further ? ", installed as " + payloads[i].name : std::string());
  }
  if (total > job.payloadLimit)
    faults.push_back(CarriedKeys(spec) + ": together " + SizeText(total) + ", more than the " +
                     SizeText(job.payloadLimit) +
                     " the 32-bit program can carry (a larger one may no longer start)");

  std::vector<std::string> checkedAfter;
  ByteVector picture;
  std::string fault;
  int width = 0, height = 0;
  if (!ReadFileBytes(spec.picture, kPictureFileLimit, &picture, &fault))
    faults.push_back("picture: " + fault);
  else if (!(fault = CheckPicture(picture, &width, &height)).empty())
    faults.push_back("picture: " + fault);
  else
    checkedAfter.push_back("picture " + Utf8Of(spec.picture) + ": a JPEG of " +
                           std::to_string(width) + "×" + std::to_string(height) +
                           " that the program decodes");

  ByteVector iconBytes;
  IconFile icon;
  if (!ReadFileBytes(spec.icon, kIconFileLimit, &iconBytes, &fault) ||
      !ReadIconFile(iconBytes, &icon, &fault))
    faults.push_back("icon: " + fault);
  else
    checkedAfter.push_back("icon " + Utf8Of(spec.icon) + ": " + std::to_string(icon.images.size()) +
                           " images, 32×32 and 16×16 among them");

  ByteVector genericBytes;
  GenericProgram generic;
  if (!ReadFileBytes(job.genericProgram, kProgramFileLimit, &genericBytes, &fault) ||
      !generic.Read(std::move(genericBytes), &fault))
    faults.push_back("the generic program " + Utf8Of(job.genericProgram) + ": " + fault);

  std::error_code error;
  const fs::path target = job.outputFolder / PathFromUtf8(spec.output);
  const fs::path partial = job.outputFolder / PathFromUtf8("." + spec.output + ".partial");
  // The release is written as its payloads are read, while no fault is known; the archives are
  // checked either way, so that every fault is told at once.
  File out(nullptr, std::fclose);
  ReleaseSectionPlan plan;
  ByteVector start;
  if (faults.empty()) {
    const ByteVector resources =
        BuildResourceSection(icon, spec.version, generic.manifest(), generic.resourceAddress());
    plan = PlanReleaseSection(spec, picture, sizes);
    start = generic.ReleaseStart(resources, plan.size);
    fs::create_directories(job.outputFolder, error);
    out = Create(partial);
    if (!out) {
      faults.push_back("output: cannot write " + Utf8Of(partial) + ": " + std::strerror(errno));
      return result;
    }
  }
  ReleaseWriter writer(out.get());
  bool writing = out && writer.Write(start) && writer.Write(plan.head);
  std::vector<Digest> digests(plan.digestAt.size());
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    if (!writing && !IsArchive(payloads[i])) continue;
    writing = writing && writer.Write(plan.recordHeaders[i]);
    Sha256 hash;
    std::uint64_t read = 0;
    std::string what;
    std::vector<std::string> entryNames;
    const std::string passFault = PassPayload(
        payloads[i], sizes[i], logs[i],
        [&](const std::uint8_t* data, std::size_t size) {
          if (writing) {
            writing = writer.Write(data, size);
            hash.Update(data, size);
          }
          read += size;
          if (job.afterPiece) job.afterPiece(keys[i], read);
        },
        &what, &entryNames);
    if (!passFault.empty()) {
      faults.push_back(keys[i] + ": " + passFault);
      writing = false;
    } else if (IsArchive(payloads[i])) {
      checked[i] =
          keys[i] + " " + Utf8Of(payloads[i].source) + ": " + what +
          (keys[i] != release_key::kArchive ? ", installed as " + payloads[i].name : std::string());
      const std::vector<std::string> entryWarnings = ArchiveEntryWarnings(keys[i], entryNames);
      result.warnings.insert(result.warnings.end(), entryWarnings.begin(), entryWarnings.end());
    }
    if (writing) digests[i] = hash.Finish();
  }
  for (const std::string& line : checked)
    if (!line.empty()) report(line);
  for (const std::string& line : checkedAfter) report(line);

  if (out) {
    const ByteVector padding(generic.TailPadding(plan.size), 0);
    writing = writing && faults.empty() && writer.Write(padding);
    for (std::size_t i = 0; writing && i < digests.size(); ++i)
      writing = writer.Patch(start.size() + plan.digestAt[i], digests[i].data(), digests[i].size());
    std::uint8_t checkSum[4];
    const std::uint32_t sum = writer.CheckSum();
    for (int i = 0; i < 4; ++i) checkSum[i] = static_cast<std::uint8_t>(sum >> (8 * i));
    writing = writing && std::fseek(out.get(), generic.checkSumOffset(), SEEK_SET) == 0 &&
              std::fwrite(checkSum, 1, 4, out.get()) == 4 && std::fflush(out.get()) == 0;
    if (!writing && faults.empty())
      faults.push_back("output: cannot write " + Utf8Of(partial) + ": " + std::strerror(errno));
    out.reset();
  }
  if (!faults.empty()) {
    fs::remove(partial, error);
    return result;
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
  std::vector<std::uint8_t> buffer(kChunk);
  result.sha256 = HexOf(DigestOfFile(target, buffer));
  return result;
}
