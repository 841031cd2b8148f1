// A thread of its own reads the file while the player looks at the window. It shares nothing
// with the rest of the program but its work, which the main thread reads only once the thread has
// said it is done, or has ended.
#include "platform/hashing/digest_ahead.h"

#include <string.h>
#include <windows.h>

#include <utility>

#include "platform/handles/owned_handle.h"
#include "platform/hashing/file_digest.h"

namespace {
struct DigestWork {
  WideText path;  // the thread only reads it
  volatile LONG stop = 0;
  volatile LONG done = 0;  // set last, once the rest is filled in
  DigestResult result = DigestResult::Unreadable;
  FileStamp stamp = {};
  unsigned char digest[kFileDigestSize] = {};
};

DWORD WINAPI WorkOutDigest(void* work) {
  auto* job = static_cast<DigestWork*>(work);
  job->result = FileDigestAt(job->path, job->digest, &job->stamp, &job->stop);
  InterlockedExchange(&job->done, 1);
  return 0;
}

// The work on one file and the thread doing it. Letting go stops the thread at its next piece and
// waits for it, so that nothing it uses goes away first.
class DigestAhead {
 public:
  DigestAhead() = default;
  DigestAhead(const DigestAhead&) = delete;
  DigestAhead& operator=(const DigestAhead&) = delete;
  ~DigestAhead() { LetGo(); }

  void Start(const char* name, WideText path) {
    LetGo();
    work_.path = std::move(path);
    work_.stop = 0;
    work_.done = 0;
    work_.result = DigestResult::Unreadable;
    thread_.Reset(CreateThread(nullptr, 0, WorkOutDigest, &work_, CREATE_SUSPENDED, nullptr));
    if (!thread_.IsValid()) return;
    name_ = Text(name);
    // The window paints first.
    SetThreadPriority(thread_.get(), THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread_.get());
  }

  bool Take(const char* name, unsigned char (&digest)[kFileDigestSize]) {
    if (!thread_.IsValid() || strcmp(name_.c_str(), name) != 0) return false;
    // Normally done by the time the player clicks: then no call to the system is needed.
    if (!InterlockedCompareExchange(&work_.done, 0, 0))
      WaitForSingleObject(thread_.get(), INFINITE);
    FileStamp now;
    if (work_.result != DigestResult::Done || !StampOf(work_.path, &now) || !(now == work_.stamp))
      return false;
    memcpy(digest, work_.digest, kFileDigestSize);
    return true;
  }

 private:
  void LetGo() {
    if (!thread_.IsValid()) return;
    InterlockedExchange(&work_.stop, 1);
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.Close();
    name_ = Text();
  }

  Text name_;
  DigestWork work_;
  OwnedHandle thread_;
};

DigestAhead gAhead;
}  // namespace

void StartDigestAhead(const char* name, WideText path) { gAhead.Start(name, std::move(path)); }

bool TakeDigestAhead(const char* name, unsigned char (&digest)[kFileDigestSize]) {
  return gAhead.Take(name, digest);
}
