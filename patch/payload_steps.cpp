// Installation, where originals are kept: reads the record; per file, reads it, notes the folders
// its name needs, and keeps the file in the originals folder (a complete copy under its own name)
// unless it is ours or kept already; then records, in one write, what it kept and is about to make
// and write; then makes the folders and writes each file. The record never claims a copy that is
// not complete, and is written before any file it describes is touched.
//
// Removal, per file: a file that still holds what was written gets its original back in one step,
// or (nothing kept) is deleted where it goes with the patch and stays otherwise (the game
// executable); a file that already holds its original was given back by a removal that ended
// early, or never written over; a file changed since is left alone. Then the folders installation
// made go once they are empty, the files' lines leave the record, and once none are left, the
// originals folder goes.
//
// Whatever step the process ends after, running the same operation again finds each file either
// untouched, or holding what the record says it was given, and carries on from there.
#include "patch/payload_steps.h"

#include <string.h>

#include "format/file_name_case.h"
#include "patch/originals_record.h"
#include "patch/removal.h"
#include "payloads/payloads.h"
#include "payloads/release.h"

namespace {
const char kRecordName[] = "record.txt";

const char* OriginalsFolder() { return CurrentRelease().originalsFolder; }

Text InOriginalsFolder(const char* name) {
  return static_cast<Text&&>(Text(OriginalsFolder()).Append("\\").Append(name));
}

bool Same(const unsigned char* a, const unsigned char* b) {
  return memcmp(a, b, kFileDigestSize) == 0;
}

// The folders a name leads through, counted from the outermost: "plugin\\a.tpm" has one.
int FolderLevels(const char* name) {
  int levels = 0;
  for (const char* at = name; (at = strchr(at, '\\')); ++at) ++levels;
  return levels;
}

// The folder `level` (from 1, the outermost) of a name: "data\\fonts" for level 2 of
// "data\\fonts\\patch.ttf".
Text FolderOf(const char* name, int level) {
  const char* end = name;
  for (int i = 0; i < level; ++i) end = strchr(end, '\\') + 1;
  return static_cast<Text&&>(Text().Append(name, static_cast<size_t>(end - 1 - name)));
}

FileOutcome CopyOf(const FileOutcome& outcome) {
  FileOutcome copy = {outcome.fault, Text(outcome.reason.c_str())};
  copy.holders.runningImage = outcome.holders.runningImage;
  copy.holders.programs = Text(outcome.holders.programs.c_str());
  return copy;
}

// The steps of one operation on one payload, each on the file it names: the first that fails is
// what the outcome tells, with that file's name, and each step says whether it went well.
class Steps {
 public:
  explicit Steps(PayloadOutcome& result) : result_(result) {}

  bool Take(FileOutcome outcome, const char* file) {
    if (!outcome.failed()) return true;
    // The item at fault is named, where it is not the file itself (a link on the way, say).
    result_.file = Text(outcome.at.empty() ? file : outcome.at.c_str());
    result_.outcome = static_cast<FileOutcome&&>(outcome);
    return false;
  }
  // A failure that stopped another payload's steps at the same place stops these too.
  bool Take(const PayloadOutcome& other) { return Take(CopyOf(other.outcome), other.file.c_str()); }
  // The next step, on `name`, counting for `share` bytes of the work's whole; none begins once
  // the player has asked the work to stop, and the progress stays where the work stopped.
  bool Begin(const char* name, uint64_t share) {
    if (WorkCancelled()) return Take({FileFault::Cancelled, Text()}, name);
    ProgressOnFile(name, share);
    return true;
  }
  bool Read(const char* name, FileContent& content) {
    return Take(ReadFileContentBesideProgram(name, content), name);
  }
  bool Write(const char* name, const unsigned char* bytes, size_t size) {
    return Take(WriteFileBesideProgram(name, bytes, size), name);
  }
  bool Remove(const char* name) { return Take(RemoveFileBesideProgram(name), name); }
  bool Copy(const char* source, const char* copy, unsigned char (&digest)[kFileDigestSize]) {
    return Take(CopyFileBesideProgram(source, copy, digest), copy);
  }
  // A kept copy that is gone or changed is named where it lies, not as the file it would replace.
  bool Move(const char* source, const char* target,
            const unsigned char (&digest)[kFileDigestSize]) {
    FileOutcome moved = MoveFileBesideProgram(source, target, digest);
    const bool copyAtFault =
        moved.fault == FileFault::KeptCopyMissing || moved.fault == FileFault::KeptCopyChanged;
    return Take(static_cast<FileOutcome&&>(moved), copyAtFault ? source : target);
  }
  bool MakeFolder(const char* name) { return Take(CreateFolderBesideProgram(name), name); }
  // The record cannot be trusted: nothing is given back and no copy deleted, since a copy may be
  // the only original left.
  bool RecordUntrusted(const char* reason) {
    return Take({FileFault::Damaged, Text(reason)}, InOriginalsFolder(kRecordName).c_str());
  }

 private:
  PayloadOutcome& result_;
};

// Tells a failure that stopped the whole operation as every chosen payload's.
void TellChosen(const PayloadChoice& choice, const PayloadOutcome& failure,
                PayloadOutcome (&outcomes)[kMaxPayloads]) {
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (choice.chosen[i]) Steps(outcomes[i]).Take(failure);
}

// Whether the folder holds a copy the record does not claim whose file holds other bytes: an
// original the record lost track of (it was deleted, emptied or saved short).
bool HoldsUnclaimedOriginal(const OriginalsRecord& record) {
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    if (record.files[i].kept) continue;
    const char* name = InstalledPayload(i).fileName;
    const Text copy = InOriginalsFolder(name);
    if (!FileExistsBesideProgram(copy.c_str())) continue;
    FileContent kept, file;
    if (ReadFileContentBesideProgram(copy.c_str(), kept).failed() ||
        ReadFileContentBesideProgram(name, file).failed() || !file.present ||
        !Same(kept.digest, file.digest))
      return true;
  }
  return false;
}

bool ReadRecord(OriginalsRecord& record, Text& text, Steps& steps) {
  const Text name = InOriginalsFolder(kRecordName);
  FileOutcome read = ReadTextFileBesideProgram(name.c_str(), text);
  if (read.fault == FileFault::Damaged ||
      (!read.failed() && !ParseOriginalsRecord(text.c_str(), text.length(), record)))
    return steps.RecordUntrusted("这个记录文件已损坏，读不懂其中的内容。");
  // A file or a link where the folder belongs is the folder's fault, not the record's.
  const bool folderAtFault =
      (read.fault == FileFault::Link || read.fault == FileFault::WrongKind) &&
      FileExistsBesideProgram(OriginalsFolder());
  if (!steps.Take(static_cast<FileOutcome&&>(read),
                  folderAtFault ? OriginalsFolder() : name.c_str()))
    return false;
  if (HoldsUnclaimedOriginal(record)) {
    // A look the player cut short found nothing amiss.
    if (WorkCancelled()) return steps.Take({FileFault::Cancelled, Text()}, name.c_str());
    return steps.RecordUntrusted("这个记录文件不见了、是空的，或是没有记下文件夹中保存的原文件。");
  }
  return true;
}

// Replaces the record when it says something new; an empty one is deleted.
bool WriteRecord(const OriginalsRecord& record, const Text& before, Steps& steps) {
  const Text name = InOriginalsFolder(kRecordName);
  const Text text = FormatOriginalsRecord(record);
  if (strcmp(text.c_str(), before.c_str()) == 0) return true;
  if (record.empty()) return steps.Remove(name.c_str());
  return steps.Write(name.c_str(), reinterpret_cast<const unsigned char*>(text.c_str()),
                     text.length());
}

// Makes the folders a file's name needs.
bool MakeFoldersFor(const char* name, Steps& steps) {
  for (int level = 1; level <= FolderLevels(name); ++level) {
    const Text folder = FolderOf(name, level);
    if (!FolderExistsBesideProgram(folder.c_str()) && !steps.MakeFolder(folder.c_str()))
      return false;
  }
  return true;
}

// The record says which folders installation is about to make before it makes them, so that
// removal takes those away again, and only those; one it never came to make is forgotten.
void RecordFoldersToMake(const char* name, OriginalsRecord& record) {
  for (int level = 1; level <= FolderLevels(name); ++level) {
    const Text folder = FolderOf(name, level);
    if (!FolderExistsBesideProgram(folder.c_str())) record.AddMade(folder.c_str());
  }
}

// The folders in the originals folder that held a file's copy go once they are empty, the deepest
// first.
bool RemoveCopyFolders(const char* name, Steps& steps) {
  for (int level = FolderLevels(name); level >= 1; --level) {
    const Text folder = InOriginalsFolder(FolderOf(name, level).c_str());
    if (FolderExistsBesideProgram(folder.c_str()) &&
        !steps.Take(RemoveFolderBesideProgram(folder.c_str()), folder.c_str()))
      return false;
  }
  return true;
}

// A copy goes only once its file holds exactly its bytes: until then it may be the only original.
// Without a copy, what goes are the temporaries an interrupted copying left.
bool DeleteCopyOnceRestored(const char* name, Steps& steps) {
  const Text copy = InOriginalsFolder(name);
  FileContent kept, file;
  if (!steps.Read(copy.c_str(), kept) || (kept.present && !steps.Read(name, file))) return false;
  if (kept.present && !(file.present && Same(kept.digest, file.digest))) return true;
  return steps.Remove(copy.c_str()) && RemoveCopyFolders(name, steps);
}

// Once the record holds nothing: copies no line claims any more (an install that ended before
// recording one), the folders that held them, the record, then the folder, which stays while it
// holds anything else.
void ClearOriginalsFolder(Steps& steps) {
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (!DeleteCopyOnceRestored(InstalledPayload(i).fileName, steps)) return;
  if (!steps.Remove(InOriginalsFolder(kRecordName).c_str())) return;
  steps.Take(RemoveFolderBesideProgram(OriginalsFolder()), OriginalsFolder());
}

// Whether the file holds something of the player's that is not safely kept yet: not the payload,
// not what an earlier installation wrote, not the original whose copy is in the folder.
bool NeedsKeeping(const FileContent& file, const PayloadFacts& facts, const PatchPayload& payload,
                  const char* copy) {
  if (!file.present || Same(file.digest, payload.digest)) return false;
  if (facts.wrote && Same(file.digest, facts.written)) return false;
  return !(facts.kept && Same(file.digest, facts.original) && FileExistsBesideProgram(copy));
}

// Everything before the record is written: the folders the file's name needs, and a complete copy
// of what it replaces where that needs keeping.
bool PrepareKeeping(int index, OriginalsRecord& record, Steps& steps) {
  const PatchPayload& payload = InstalledPayload(index);
  FileContent file;
  if (!steps.Read(payload.fileName, file)) return false;
  RecordFoldersToMake(payload.fileName, record);
  PayloadFacts& facts = record.files[index];
  const Text copy = InOriginalsFolder(payload.fileName);
  if (!NeedsKeeping(file, facts, payload, copy.c_str())) {
    SweepTemporariesBesideProgram(copy.c_str());
    return true;
  }
  for (int level = 1; level <= FolderLevels(payload.fileName); ++level)
    if (!steps.MakeFolder(InOriginalsFolder(FolderOf(payload.fileName, level).c_str()).c_str()))
      return false;
  unsigned char kept[kFileDigestSize];
  if (!steps.Copy(payload.fileName, copy.c_str(), kept)) return false;
  facts.kept = true;
  memcpy(facts.original, kept, kFileDigestSize);
  return true;
}

// The work's whole: the bytes of the chosen payloads.
uint64_t BytesOf(const PayloadChoice& choice) {
  uint64_t whole = 0;
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (choice.chosen[i]) whole += InstalledPayload(i).size();
  return whole;
}

int FirstChosen(const PayloadChoice& choice) {
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (choice.chosen[i]) return i;
  return -1;
}

void InstallKeepingOriginals(const PayloadChoice& choice,
                             PayloadOutcome (&outcomes)[kMaxPayloads]) {
  PayloadOutcome shared;
  Steps steps(shared);
  OriginalsRecord record;
  Text before;
  if (!ReadRecord(record, before, steps)) return TellChosen(choice, shared, outcomes);
  // Told as each file's own failure: the folder is no file of the player's.
  const FileOutcome folder = CreateFolderBesideProgram(OriginalsFolder());
  if (folder.failed()) {
    for (int i = 0; i < InstalledPayloadCount(); ++i)
      if (choice.chosen[i]) Steps(outcomes[i]).Take(CopyOf(folder), InstalledPayload(i).fileName);
    return;
  }
  // Keeping a file counts for half its payload's share of the whole, writing it for the rest.
  PayloadChoice prepared;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const PatchPayload& payload = InstalledPayload(i);
    Steps fileSteps(outcomes[i]);
    if (!choice.chosen[i] || !fileSteps.Begin(payload.fileName, payload.size() / 2) ||
        !PrepareKeeping(i, record, fileSteps))
      continue;
    prepared.chosen[i] = true;
    PayloadFacts& facts = record.files[i];
    facts.wrote = true;
    memcpy(facts.written, payload.digest, kFileDigestSize);
  }
  // Stopped while keeping: nothing was written over, and the copies made hold what their files do.
  if (WorkCancelled()) {
    for (int i = 0; i < InstalledPayloadCount(); ++i)
      if (prepared.chosen[i])
        Steps(outcomes[i]).Take({FileFault::Cancelled, Text()}, InstalledPayload(i).fileName);
    return;
  }
  Steps recordSteps(shared);
  if (!WriteRecord(record, before, recordSteps)) return TellChosen(prepared, shared, outcomes);
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const PatchPayload& payload = InstalledPayload(i);
    Steps fileSteps(outcomes[i]);
    if (prepared.chosen[i] &&
        fileSteps.Begin(payload.fileName, payload.size() - payload.size() / 2) &&
        MakeFoldersFor(payload.fileName, fileSteps))
      fileSteps.Write(payload.fileName, payload.bytes(), payload.size());
  }
}

enum class RemovalStep {
  Nothing,      // nothing of the installation's is there
  Delete,       // the file as installation wrote it, nothing kept, and it goes with the patch
  PutBack,      // the kept original takes the file's place
  Restored,     // the file holds its original already; the copy, if still there, goes
  Forget,       // nothing to do to the file (one that stays; a file gone stays gone)
  LeaveAlone,   // changed since installation
  CopyMissing,  // the original was kept, and its copy is gone: the file stays as it is
};

// A file removal handles: one of the release's payloads, or one an earlier version installed.
struct RemovalItem {
  const char* name;
  bool goesOnRemoval;
  const unsigned char* payloadDigest;  // null for a file the release does not carry
};

RemovalStep RemovalStepFor(const RemovalItem& item, const FileContent& file,
                           const PayloadFacts& facts, bool copyThere) {
  if (!facts.any())
    return item.goesOnRemoval && item.payloadDigest && file.present &&
                   Same(file.digest, item.payloadDigest)
               ? RemovalStep::Delete
               : RemovalStep::Nothing;
  if (file.present && facts.kept && Same(file.digest, facts.original)) return RemovalStep::Restored;
  if (file.present && !(facts.wrote && Same(file.digest, facts.written)))
    return RemovalStep::LeaveAlone;
  if (facts.kept) return copyThere ? RemovalStep::PutBack : RemovalStep::CopyMissing;
  return item.goesOnRemoval && file.present ? RemovalStep::Delete : RemovalStep::Forget;
}

// What removal decides on for a file where originals are kept: the file as it is now and whether
// its kept copy is there. False where the file cannot be read.
bool DecideRemovalStep(const RemovalItem& item, const PayloadFacts& facts, Steps& steps,
                       RemovalStep& step, bool& copyThere) {
  FileContent file;
  if (!steps.Read(item.name, file)) return false;
  copyThere = FileExistsBesideProgram(InOriginalsFolder(item.name).c_str());
  step = RemovalStepFor(item, file, facts, copyThere);
  return true;
}

// One file's step; true once the record may forget the file.
bool GiveBackOriginal(const RemovalItem& item, const PayloadFacts& facts, PayloadOutcome& result,
                      RemovalStep& step) {
  const char* name = item.name;
  Steps steps(result);
  bool copyThere = false;
  if (!DecideRemovalStep(item, facts, steps, step, copyThere)) return false;
  const Text copy = InOriginalsFolder(name);
  if (step != RemovalStep::Delete) SweepTemporariesBesideProgram(name);
  if (step != RemovalStep::PutBack) SweepTemporariesBesideProgram(copy.c_str());
  switch (step) {
    case RemovalStep::LeaveAlone:
      result.leftAlone = true;
      result.originalStays = facts.kept && copyThere;
      return !result.originalStays;
    case RemovalStep::Delete:
      return steps.Remove(name);
    case RemovalStep::PutBack:
      return steps.Move(copy.c_str(), name, facts.original) && RemoveCopyFolders(name, steps);
    case RemovalStep::CopyMissing:
      return steps.Take({FileFault::KeptCopyMissing, Text()}, copy.c_str());
    case RemovalStep::Nothing:
    case RemovalStep::Restored:
    case RemovalStep::Forget:
      break;
  }
  return true;
}

// The number of levels in a name: the deepest folders go first.
int Depth(const char* line, const char* end) {
  int depth = 1;
  for (const char* at = line; at < end; ++at) depth += *at == '\\';
  return depth;
}

// Whether the name lies in the folder, at any depth, in any letter case NTFS takes for it.
bool LiesIn(const char* name, const char* folder) {
  const size_t length = strlen(folder);
  for (const char* level = strchr(name, '\\'); level; level = strchr(level + 1, '\\'))
    if (SameNtfsName(name, static_cast<size_t>(level - name), folder, length)) return true;
  return false;
}

// Whether the record still claims a file in the folder: removal has more to do there.
bool ClaimsFileIn(const OriginalsRecord& record, const char* folder) {
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (record.files[i].any() && LiesIn(InstalledPayload(i).fileName, folder)) return true;
  for (int i = 0; i < record.droppedCount; ++i)
    if (record.dropped[i].facts.any() && LiesIn(record.dropped[i].name.c_str(), folder))
      return true;
  return false;
}

// Takes away the folders installation made that are empty now, the deepest first. A folder that
// still holds anything stays; its line stays only while the record claims a payload in it, since
// what else it holds (a file that stays, one the player put there) makes it no longer the patch's.
bool RemoveMadeFolders(OriginalsRecord& record, Steps& steps) {
  for (int depth = static_cast<int>(kMaxNameLevels) - 1; depth >= 1; --depth) {
    const Text made(record.madeFolders.c_str());
    for (const char* line = made.c_str(); *line;) {
      const char* end = strchr(line, '\n');
      const Text folder = static_cast<Text&&>(Text().Append(line, static_cast<size_t>(end - line)));
      line = end + 1;
      if (Depth(folder.c_str(), folder.c_str() + folder.length()) != depth) continue;
      if (FolderExistsBesideProgram(folder.c_str()) &&
          !steps.Take(RemoveFolderBesideProgram(folder.c_str()), folder.c_str()))
        return false;
      if (!FolderExistsBesideProgram(folder.c_str()) || !ClaimsFileIn(record, folder.c_str()))
        record.ForgetMade(folder.c_str());
    }
  }
  return true;
}

// The files an earlier version installed that this release no longer carries, each given back as
// a payload would be, whichever payloads this pass is on: a failure is told as the first chosen
// payload's, whose retry does them again, and the files left alone are noted there.
void GiveBackDropped(OriginalsRecord& record, PayloadOutcome& told) {
  for (int i = 0; i < record.droppedCount; ++i) {
    DroppedFile& dropped = record.dropped[i];
    if (!dropped.facts.any()) continue;
    if (WorkCancelled()) return;
    PayloadOutcome outcome;
    RemovalStep step = RemovalStep::Nothing;
    const bool forget =
        GiveBackOriginal({dropped.name.c_str(), true, nullptr}, dropped.facts, outcome, step);
    if (outcome.leftAlone)
      (outcome.originalStays ? told.droppedOriginalsStay : told.droppedLeftAlone)
          .Append(dropped.name)
          .Append("\n");
    if (outcome.failed()) {
      Steps(told).Take(CopyOf(outcome.outcome), outcome.file.c_str());
      continue;
    }
    if (!forget) continue;
    dropped.facts = PayloadFacts();
    if (step == RemovalStep::Restored) {
      Steps copySteps(told);
      DeleteCopyOnceRestored(dropped.name.c_str(), copySteps);
    }
  }
}

void RemoveGivingBackOriginals(const PayloadChoice& choice,
                               PayloadOutcome (&outcomes)[kMaxPayloads]) {
  PayloadOutcome shared;
  Steps steps(shared);
  OriginalsRecord record;
  Text before;
  if (!ReadRecord(record, before, steps)) return TellChosen(choice, shared, outcomes);
  PayloadChoice done, restored;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    RemovalStep step = RemovalStep::Nothing;
    const PatchPayload& payload = InstalledPayload(i);
    const RemovalItem item = {payload.fileName, payload.goesOnRemoval, payload.digest};
    if (!choice.chosen[i] || !Steps(outcomes[i]).Begin(payload.fileName, payload.size()) ||
        !GiveBackOriginal(item, record.files[i], outcomes[i], step))
      continue;
    record.files[i] = PayloadFacts();
    done.chosen[i] = true;
    restored.chosen[i] = step == RemovalStep::Restored;
  }
  const int first = FirstChosen(choice);
  GiveBackDropped(record, outcomes[first]);
  if (!RemoveMadeFolders(record, steps)) Steps(outcomes[first]).Take(shared);
  PayloadOutcome recordOutcome;
  Steps recordSteps(recordOutcome);
  if (!WriteRecord(record, before, recordSteps)) return TellChosen(done, recordOutcome, outcomes);
  // The copies of restored files go at the next removal: each is read whole before it goes.
  if (WorkCancelled()) return;
  // Only once the record no longer claims it: a claimed copy may be the only original left.
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    Steps fileSteps(outcomes[i]);
    if (restored.chosen[i]) DeleteCopyOnceRestored(InstalledPayload(i).fileName, fileSteps);
  }
  if (!record.empty()) return;
  Steps clearSteps(outcomes[first]);
  if (!outcomes[first].failed()) ClearOriginalsFolder(clearSteps);
}

void InstallPlainly(const PayloadChoice& choice, PayloadOutcome (&outcomes)[kMaxPayloads]) {
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const PatchPayload& payload = InstalledPayload(i);
    Steps steps(outcomes[i]);
    if (choice.chosen[i] && steps.Begin(payload.fileName, payload.size()) &&
        MakeFoldersFor(payload.fileName, steps))
      steps.Write(payload.fileName, payload.bytes(), payload.size());
  }
}

// Without a record, a file goes only where it holds the release's bytes: one that holds other
// bytes is the player's (never installed, or put back since) or changed since, and stays. The
// archive goes whatever it holds, unread. A file that does not go with the patch stays.
bool PlainRemovalReads(const PatchPayload& payload) {
  return payload.goesOnRemoval && !payload.isArchive;
}
RemovalStep PlainRemovalStepFor(const PatchPayload& payload, const FileContent& file) {
  if (!payload.goesOnRemoval) return RemovalStep::Forget;
  if (file.present && !Same(file.digest, payload.digest)) return RemovalStep::LeaveAlone;
  return RemovalStep::Delete;
}

// Nothing tells a folder installation made from one that was there before, so the folders stay.
void RemovePlainly(const PayloadChoice& choice, PayloadOutcome (&outcomes)[kMaxPayloads]) {
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const PatchPayload& payload = InstalledPayload(i);
    const char* name = payload.fileName;
    Steps steps(outcomes[i]);
    if (!choice.chosen[i] || (payload.goesOnRemoval && !steps.Begin(name, payload.size())))
      continue;
    FileContent file = {};
    if (PlainRemovalReads(payload) && !steps.Read(name, file)) continue;
    const RemovalStep step = PlainRemovalStepFor(payload, file);
    if (step == RemovalStep::Delete) {
      steps.Remove(name);
      continue;
    }
    outcomes[i].leftAlone = step == RemovalStep::LeaveAlone;
    SweepTemporariesBesideProgram(name);
  }
}
}  // namespace

PayloadChoice AllPayloads() {
  PayloadChoice all;
  for (int i = 0; i < InstalledPayloadCount(); ++i) all.chosen[i] = true;
  return all;
}

void DoOnPayloads(PayloadOperation operation, const PayloadChoice& choice,
                  PayloadOutcome (&outcomes)[kMaxPayloads]) {
  if (FirstChosen(choice) < 0) return;
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    if (choice.chosen[i]) outcomes[i] = PayloadOutcome();
  const bool keeping = OriginalsFolder() != nullptr;
  PayloadChoice counted = choice;
  // Removal without originals kept leaves the game executable and what else stays.
  for (int i = 0; i < InstalledPayloadCount(); ++i)
    counted.chosen[i] = counted.chosen[i] && (keeping || operation == PayloadOperation::Install ||
                                              InstalledPayload(i).goesOnRemoval);
  BeginProgress(operation == PayloadOperation::Install ? "正在安装汉化" : "正在卸载汉化",
                BytesOf(counted));
  if (operation == PayloadOperation::Install)
    keeping ? InstallKeepingOriginals(choice, outcomes) : InstallPlainly(choice, outcomes);
  else
    keeping ? RemoveGivingBackOriginals(choice, outcomes) : RemovePlainly(choice, outcomes);
}

RemovalForecast::RemovalForecast() {
  if (!OriginalsFolder()) return;
  PayloadOutcome ignored;
  Steps steps(ignored);
  Text text;
  trusted_ = ReadRecord(record_, text, steps);
}

bool RemovalForecast::Deletes(const char* name) {
  PayloadOutcome ignored;
  Steps steps(ignored);
  RemovalStep step = RemovalStep::Nothing;
  bool copyThere = false;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const PatchPayload& payload = InstalledPayload(i);
    if (!SameNtfsName(payload.fileName, name)) continue;
    if (!OriginalsFolder()) {
      FileContent file = {};
      return (!PlainRemovalReads(payload) || steps.Read(payload.fileName, file)) &&
             PlainRemovalStepFor(payload, file) == RemovalStep::Delete;
    }
    const RemovalItem item = {payload.fileName, payload.goesOnRemoval, payload.digest};
    return trusted_ && DecideRemovalStep(item, record_.files[i], steps, step, copyThere) &&
           step == RemovalStep::Delete;
  }
  for (int i = 0; trusted_ && i < record_.droppedCount; ++i) {
    const DroppedFile& dropped = record_.dropped[i];
    if (!dropped.facts.any() || !SameNtfsName(dropped.name.c_str(), name)) continue;
    return DecideRemovalStep({dropped.name.c_str(), true, nullptr}, dropped.facts, steps, step,
                             copyThere) &&
           step == RemovalStep::Delete;
  }
  return false;
}

bool AnythingToRemove() {
  if (OriginalsFolder() && FolderExistsBesideProgram(OriginalsFolder())) return true;
  for (int i = 0; i < InstalledPayloadCount(); ++i) {
    const PatchPayload& payload = InstalledPayload(i);
    if (!payload.goesOnRemoval) continue;
    if (!OriginalsFolder() && payload.isArchive) {
      if (FileExistsBesideProgram(payload.fileName)) return true;
      continue;
    }
    FileContent file;
    // A file that cannot be read is judged by the removal, which says why.
    if (ReadFileContentBesideProgram(payload.fileName, file).failed() ||
        (file.present && Same(file.digest, payload.digest)))
      return true;
  }
  return false;
}
