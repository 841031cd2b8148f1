// Installation, per file: reads the record and the file; keeps the file in the originals folder
// (a complete copy under its own name, then the record says "kept") unless it is ours or kept
// already; records "wrote"; writes the file. The record never claims a copy that is not complete,
// and is written before the file it describes is touched.
//
// Removal, per file: a file that still holds what was written gets its original back in one step,
// or (nothing kept) is deleted where it goes with the patch (the archive) and stays otherwise (the
// game executable); a file that already holds its original was given back by a removal that ended
// early, or never written over; a file changed since is left alone. Then its lines leave the
// record; once none are left, the folder goes.
//
// Whatever step the process ends after, running the same operation again finds each file either
// untouched, or holding what the record says it was given, and carries on from there.
#include "patch/payload_steps.h"

#include <string.h>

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

// The steps of one operation on one payload, each on the file it names: the first that fails is
// what the outcome tells, with that file's name, and each step says whether it went well.
class Steps {
 public:
  explicit Steps(PayloadOutcome& result) : result_(result) {}

  bool Take(FileOutcome outcome, const char* file) {
    if (!outcome.failed()) return true;
    result_.outcome = static_cast<FileOutcome&&>(outcome);
    result_.file = Text(file);
    return false;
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
  bool Move(const char* source, const char* target,
            const unsigned char (&digest)[kFileDigestSize]) {
    return Take(MoveFileBesideProgram(source, target, digest), target);
  }
  // The record cannot be trusted: nothing is given back and no copy deleted, since a copy may be
  // the only original left.
  bool RecordUntrusted(const char* reason) {
    return Take({FileFault::Damaged, Text(reason)}, InOriginalsFolder(kRecordName).c_str());
  }

 private:
  PayloadOutcome& result_;
};

// Whether the folder holds a copy the record does not claim whose file holds other bytes: an
// original the record lost track of (it was deleted, emptied or saved short).
bool HoldsUnclaimedOriginal(const OriginalsRecord& record) {
  for (int i = 0; i < kInstalledPayloadCount; ++i) {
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
  if (HoldsUnclaimedOriginal(record))
    return steps.RecordUntrusted("这个记录文件不见了、是空的，或是没有记下文件夹中保存的原文件。");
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

// A copy goes only once its file holds exactly its bytes: until then it may be the only original.
// Without a copy, what goes are the temporaries an interrupted copying left.
bool DeleteCopyOnceRestored(int index, Steps& steps) {
  const char* name = InstalledPayload(index).fileName;
  const Text copy = InOriginalsFolder(name);
  FileContent kept, file;
  if (!steps.Read(copy.c_str(), kept) || !steps.Read(name, file)) return false;
  if (kept.present && !(file.present && Same(kept.digest, file.digest))) return true;
  return steps.Remove(copy.c_str());
}

// Once the record holds nothing: copies no line claims any more (an install that ended before
// recording one), the record, then the folder, which stays while it holds anything else.
void ClearOriginalsFolder(Steps& steps) {
  for (int i = 0; i < kInstalledPayloadCount; ++i)
    if (!DeleteCopyOnceRestored(i, steps)) return;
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

PayloadOutcome WriteKeepingOriginal(int index) {
  const PatchPayload& payload = InstalledPayload(index);
  PayloadOutcome result;
  Steps steps(result);
  OriginalsRecord record;
  Text before;
  FileContent file;
  if (!ReadRecord(record, before, steps) || !steps.Read(payload.fileName, file) ||
      // Named by the file it was made for: the folder is no file of the player's.
      !steps.Take(CreateFolderBesideProgram(OriginalsFolder()), payload.fileName))
    return result;
  PayloadFacts& facts = record.files[index];
  const Text copy = InOriginalsFolder(payload.fileName);
  if (NeedsKeeping(file, facts, payload, copy.c_str())) {
    unsigned char kept[kFileDigestSize];
    if (!steps.Copy(payload.fileName, copy.c_str(), kept)) return result;
    facts.kept = true;
    memcpy(facts.original, kept, kFileDigestSize);
  }
  facts.wrote = true;
  memcpy(facts.written, payload.digest, kFileDigestSize);
  if (WriteRecord(record, before, steps))
    steps.Write(payload.fileName, payload.bytes(), payload.size());
  return result;
}

enum class RemovalStep {
  Nothing,     // nothing of the installation's is there
  Delete,      // the file as installation wrote it, nothing kept, and it goes with the patch
  PutBack,     // the kept original takes the file's place
  Restored,    // the file holds its original already; the copy, if still there, goes
  Forget,      // nothing to do to the file (one that stays; a file gone stays gone)
  LeaveAlone,  // changed since installation
};

RemovalStep RemovalStepFor(const PatchPayload& payload, const FileContent& file,
                           const PayloadFacts& facts, bool copyThere) {
  if (!facts.any())
    return payload.goesOnRemoval && file.present && Same(file.digest, payload.digest)
               ? RemovalStep::Delete
               : RemovalStep::Nothing;
  if (file.present && facts.kept && Same(file.digest, facts.original)) return RemovalStep::Restored;
  if (file.present && !(facts.wrote && Same(file.digest, facts.written)))
    return RemovalStep::LeaveAlone;
  if (facts.kept && copyThere) return RemovalStep::PutBack;
  return payload.goesOnRemoval && file.present ? RemovalStep::Delete : RemovalStep::Forget;
}

PayloadOutcome GiveBackOriginal(int index) {
  const PatchPayload& payload = InstalledPayload(index);
  const char* name = payload.fileName;
  PayloadOutcome result;
  Steps steps(result);
  OriginalsRecord record;
  Text before;
  FileContent file;
  if (!ReadRecord(record, before, steps) || !steps.Read(name, file)) return result;
  PayloadFacts& facts = record.files[index];
  const Text copy = InOriginalsFolder(name);
  const bool copyThere = FileExistsBesideProgram(copy.c_str());
  const RemovalStep step = RemovalStepFor(payload, file, facts, copyThere);
  switch (step) {
    case RemovalStep::LeaveAlone:
      result.leftAlone = true;
      result.originalStays = facts.kept && copyThere;
      if (result.originalStays) return result;
      break;
    case RemovalStep::Delete:
      if (!steps.Remove(name)) return result;
      break;
    case RemovalStep::PutBack:
      if (!steps.Move(copy.c_str(), name, facts.original)) return result;
      break;
    case RemovalStep::Nothing:
    case RemovalStep::Restored:
    case RemovalStep::Forget:
      break;
  }
  facts = PayloadFacts();
  if (!WriteRecord(record, before, steps)) return result;
  // Only once the record no longer claims it: a claimed copy may be the only original left.
  if (step == RemovalStep::Restored && !DeleteCopyOnceRestored(index, steps)) return result;
  if (record.empty()) ClearOriginalsFolder(steps);
  return result;
}

PayloadOutcome InstallPayload(int index) {
  if (OriginalsFolder()) return WriteKeepingOriginal(index);
  const PatchPayload& payload = InstalledPayload(index);
  PayloadOutcome result;
  Steps(result).Write(payload.fileName, payload.bytes(), payload.size());
  return result;
}

PayloadOutcome RemovePayload(int index) {
  if (OriginalsFolder()) return GiveBackOriginal(index);
  const PatchPayload& payload = InstalledPayload(index);
  PayloadOutcome result;
  if (payload.goesOnRemoval) Steps(result).Remove(payload.fileName);
  return result;
}

}  // namespace

PayloadOutcome DoOnPayload(PayloadOperation operation, int index) {
  return operation == PayloadOperation::Install ? InstallPayload(index) : RemovePayload(index);
}

bool AnythingToRemove() {
  if (OriginalsFolder() && FolderExistsBesideProgram(OriginalsFolder())) return true;
  for (int i = 0; i < kInstalledPayloadCount; ++i) {
    const PatchPayload& payload = InstalledPayload(i);
    if (!payload.goesOnRemoval) continue;
    if (!OriginalsFolder()) {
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
