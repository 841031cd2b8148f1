// A file's SHA-256 worked out before it is asked for: reading a game executable of tens of
// megabytes takes longer than a click may wait. A thread of its own reads the file while the
// player looks at the window. It shares nothing with the rest of the program but its work, which
// the main thread reads only once the thread has said it is done, or has ended.
#include <string.h>
#include <windows.h>

#include "platform/files/file_digest.h"
#include "platform/files/program_folder.h"
#include "platform/platform.h"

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

  void Start(const char* name) {
    LetGo();
    work_.path = PathBesideProgram(name);
    work_.stop = 0;
    work_.done = 0;
    work_.result = DigestResult::Unreadable;
    thread_ = CreateThread(nullptr, 0, WorkOutDigest, &work_, CREATE_SUSPENDED, nullptr);
    if (!thread_) return;
    name_ = Text(name);
    // The window paints first.
    SetThreadPriority(thread_, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(thread_);
  }

  // The digest worked out for `name`, once the thread is done, while the file is still the one it
  // read.
  bool Take(const char* name, unsigned char (&digest)[kFileDigestSize]) {
    if (!thread_ || strcmp(name_.c_str(), name) != 0) return false;
    // Normally done by the time the player clicks: then no call to the system is needed.
    if (!InterlockedCompareExchange(&work_.done, 0, 0)) WaitForSingleObject(thread_, INFINITE);
    FileStamp now;
    if (work_.result != DigestResult::Done || !StampOf(work_.path, &now) || !(now == work_.stamp))
      return false;
    memcpy(digest, work_.digest, kFileDigestSize);
    return true;
  }

 private:
  void LetGo() {
    if (!thread_) return;
    InterlockedExchange(&work_.stop, 1);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    name_ = Text();
  }

  Text name_;
  DigestWork work_;
  HANDLE thread_ = nullptr;
};

DigestAhead gAhead;
}  // namespace

void PrepareFileDigestBesideProgram(const char* name) { gAhead.Start(name); }

DigestResult FileDigestBesideProgram(const char* name, unsigned char (&digest)[kFileDigestSize]) {
  if (gAhead.Take(name, digest)) return DigestResult::Done;
  FileStamp stamp;
  const LONG goOn = 0;
  return FileDigestAt(PathBesideProgram(name), digest, &stamp, &goOn);
}
