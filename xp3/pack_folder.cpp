// The packer's host side: the folder is walked without following a link, its files are read in
// segments by worker threads and packed, and one thread writes the segments in the index's order,
// so the archive's bytes do not depend on the threads. At most two segments a thread are in
// flight, which bounds the memory whatever the files' sizes.
#include "pack_folder.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "xp3.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace fs = std::filesystem;

namespace {

// Bounds only the count PackFolder picks by itself when it is given 0 threads; a count the caller
// names is used as it stands.
constexpr unsigned kMostThreads = 16;
// Sets the length of the ring WriteArchive asks for: 4 threads share 8 slots, so a worker can go
// on to a second piece while its first waits to be written.
constexpr unsigned kSegmentsAThread = 2;

enum class Kind { kFile, kFolder, kLink, kOther };

struct FolderItem {
  std::string name;  // UTF-8; not well formed where the system's name is not valid
  fs::path path;
  Kind kind;
  std::uint64_t size;
  std::uint64_t time;  // FILETIME
};

// One lock and one condition, and the worker threads, for either system (the Windows build's
// compiler has no std::thread).
#ifdef _WIN32
class Lock {
 public:
  void Enter() { AcquireSRWLockExclusive(&lock_); }
  void Leave() { ReleaseSRWLockExclusive(&lock_); }
  // The caller must hold the lock: it is let go during the sleep and held again on return. A
  // wake-up may come with nothing changed, so each caller tests its condition again in a loop.
  void Wait() { SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0); }
  void WakeAll() { WakeAllConditionVariable(&changed_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
};

// Runs one body on several threads from construction on, and waits for them all when destroyed.
// The body has to end by itself, or the destructor never returns. The threads hold `this`, so the
// object must stay where it is while they run.
class Workers {
 public:
  Workers(unsigned count, std::function<void()> body) : body_(std::move(body)) {
    for (unsigned i = 0; i < count; ++i) {
      HANDLE thread = CreateThread(nullptr, 0, &Workers::Run, this, 0, nullptr);
      // A thread that does not start is passed over: every worker runs the same loop over the
      // shared pieces, so fewer of them still finish the work, and only having none is an error.
      if (thread) threads_.push_back(thread);
    }
    if (threads_.empty()) throw std::runtime_error("cannot start a thread");
  }
  ~Workers() {
    for (HANDLE thread : threads_) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<Workers*>(self)->body_();
    return 0;
  }
  std::function<void()> body_;
  std::vector<HANDLE> threads_;
};

unsigned Cores() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

// A lone surrogate becomes a byte UTF-8 never has, so that the name's check refuses it.
std::string NameOf(const wchar_t* wide) {
  std::string out;
  for (const wchar_t* c = wide; *c; ++c) {
    const char32_t unit = static_cast<char16_t>(*c);
    // c[1] may be read even at the last unit, where it is the closing zero and matches no low
    // surrogate. A pair is joined by its low ten bits each: D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF) {
      xp3::AppendUtf8(out,
                      0x10000 + ((unit - 0xD800) << 10) + (static_cast<char16_t>(c[1]) - 0xDC00));
      ++c;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += '\xFF';
    } else {
      xp3::AppendUtf8(out, unit);
    }
  }
  return out;
}

// What the folder holds, as Windows lists it: a reparse point (a symbolic link, a junction) is a
// link, whatever it leads to.
std::string ListFolder(const fs::path& folder, std::vector<FolderItem>* items) {
  WIN32_FIND_DATAW found;
  const fs::path pattern = LongPathForm(folder / L"*");
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Nothing matches the pattern: a folder without even the "." and ".." entries, such as an
    // empty drive root, is an empty folder and not a fault.
    if (error == ERROR_FILE_NOT_FOUND) return "";
    return "cannot list it (Windows error " + std::to_string(error) + ")";
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    Kind kind = Kind::kFile;
    // Tested before the folder bit, because a link to a folder or a junction carries both
    // attributes; the other way round, Walk would go into it and could leave the packed folder or
    // go round in a loop.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
      kind = Kind::kLink;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      kind = Kind::kFolder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
      kind = Kind::kOther;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    const std::uint64_t time =
        (static_cast<std::uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
        found.ftLastWriteTime.dwLowDateTime;
    items->push_back({NameOf(name.c_str()), folder / name, kind, size, time});
  } while (FindNextFileW(search, &found));
  // FindNextFileW returns false both at the end and on a failure, so the error code tells them
  // apart. It is taken before FindClose, which may replace it.
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES)
    return "cannot list it (Windows error " + std::to_string(error) + ")";
  return "";
}

// A file written under a temporary name and then put in place of the target.
class OutputFile {
 public:
  explicit OutputFile(const fs::path& path) {
    // CREATE_ALWAYS empties whatever an earlier run left under the temporary name, and the share
    // mode 0 keeps other programs from opening the file while it is written.
    handle_ = CreateFileW(LongPathForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
      fault_ = Fault(GetLastError());
      // A failed open is INVALID_HANDLE_VALUE, not null; turning it into null gives IsOpen and
      // Close a single value to test.
      handle_ = nullptr;
    }
  }
  ~OutputFile() { Close(); }
  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& Fault() const { return fault_; }
  bool WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    // On a handle opened without FILE_FLAG_OVERLAPPED this structure only gives the place to write
    // at, its 64-bit offset split into two halves; the call still waits until the write is over.
    // That is how the header can be written a second time at 0 after the data.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD wrote = 0;
    // Wine can report a short write on a full disk as a success: the count is what counts.
    if (!WriteFile(handle_, data, static_cast<DWORD>(size), &wrote, &at) || wrote != size) {
      fault_ = wrote != size && GetLastError() == 0 ? "the disk is full" : Fault(GetLastError());
      return false;
    }
    return true;
  }
  // May be called more than once: after the first time it only reports whether any fault was kept,
  // so the destructor can follow an explicit Close. An earlier write fault is not overwritten by
  // one from closing.
  bool Close() {
    if (!handle_) return fault_.empty();
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = nullptr;
    if (!closed && fault_.empty()) fault_ = Fault(GetLastError());
    return fault_.empty();
  }

 private:
  static std::string Fault(DWORD error) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return "the disk is full";
    if (error == ERROR_ACCESS_DENIED) return "access is denied";
    return "Windows error " + std::to_string(error);
  }
  HANDLE handle_ = nullptr;
  std::string fault_;
};

std::string Replace(const fs::path& from, const fs::path& to) {
  if (MoveFileExW(LongPathForm(from).c_str(), LongPathForm(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return "";
  return "Windows error " + std::to_string(GetLastError());
}

void RemoveFile(const fs::path& path) { DeleteFileW(LongPathForm(path).c_str()); }

// The path Windows gives a handle opened at `path`: where a link there leads.
std::wstring FinalPathOf(const fs::path& path) {
  // Asks for no access to the contents, only for a handle to name, and shares everything so that a
  // file in use elsewhere can still be looked at. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder
  // be opened this way; the root is one.
  HANDLE handle = CreateFileW(LongPathForm(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return L"";
  std::wstring finalPath(32768, L'\0');
  const DWORD length =
      GetFinalPathNameByHandleW(handle, finalPath.data(), static_cast<DWORD>(finalPath.size()), 0);
  CloseHandle(handle);
  // The call returns 0 when it fails and the size it needs when the buffer is too short; both
  // become an empty path, which LeadsElsewhere takes as not known.
  finalPath.resize(length < finalPath.size() ? length : 0);
  return finalPath;
}

// Wine shows a link to a file as a plain file, with no reparse point: a file whose handle's final
// path is not the folder's own final path and its name there was reached through a link. A file
// that cannot be opened is left to its read, which names why.
class LinkCheck {
 public:
  // The root is resolved once through the same call as the files, so a packed folder that is
  // itself reached through a link does not make every file in it look like one.
  explicit LinkCheck(const fs::path& root) : root_(FinalPathOf(root)) {}
  bool LeadsElsewhere(const fs::path& file, const std::string& name) const {
    // With a root of \\?\C:\game, the name bgm/a.ogg is expected at \\?\C:\game\bgm\a.ogg; a
    // handle that ends anywhere else came through a link. The comparison below ignores letter
    // case.
    std::wstring expected = root_ + L"\\" + fs::u8path(name).wstring();
    std::replace(expected.begin(), expected.end(), L'/', L'\\');
    const std::wstring reached = FinalPathOf(file);
    if (root_.empty() || reached.empty()) return false;
    return CompareStringOrdinal(reached.c_str(), static_cast<int>(reached.size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) != CSTR_EQUAL;
  }

 private:
  std::wstring root_;
};
#else
class Lock {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  // The mutex is already locked by Enter, so the unique_lock adopts it instead of locking again.
  // The release() afterwards leaves it locked for the caller; without it the destructor would
  // unlock here and Leave would unlock a second time.
  void Wait() {
    std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
    changed_.wait(held);
    held.release();
  }
  void WakeAll() { changed_.notify_all(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// Each thread gets its own copy of the body. The destructor joins them, so whatever the body
// refers to must outlive this object, and the body must come to an end by itself.
class Workers {
 public:
  Workers(unsigned count, const std::function<void()>& body) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back(body);
  }
  ~Workers() {
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::vector<std::thread> threads_;
};

unsigned Cores() { return std::thread::hardware_concurrency(); }

// Seconds and nanoseconds since 1970 as a FILETIME, which counts 100 ns from 1601.
constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600;
// One second after 1970 gives 11644473601 * 10000000 = 116444736010000000, and 250 ns add 2 ticks,
// the rest being dropped. A time before 1970 has negative seconds, which wrap as unsigned and come
// right again once the constant is added, back to 1601.
std::uint64_t FileTimeOf(const struct timespec& time) {
  return (static_cast<std::uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000u +
         static_cast<std::uint64_t>(time.tv_nsec) / 100u;
}

// What the folder holds, each looked at itself, never where a link leads.
std::string ListFolder(const fs::path& folder, std::vector<FolderItem>* items) {
  DIR* listing = opendir(folder.c_str());
  if (!listing) return std::string("cannot list it: ") + std::strerror(errno);
  std::string fault;
  for (;;) {
    // readdir returns null both at the end and on an error, and leaves errno alone at the end; it
    // is cleared before each call so that an old value is not taken for a failure.
    errno = 0;
    const dirent* entry = readdir(listing);
    if (!entry) {
      if (errno != 0) fault = std::string("cannot list it: ") + std::strerror(errno);
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    // Looked up relative to the open folder, not by its full path. One entry that cannot be looked
    // at ends the listing with a fault, and Walk then uses none of its items; the break still
    // reaches closedir.
    if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      fault = "cannot look at " + name + ": " + std::strerror(errno);
      break;
    }
    Kind kind = Kind::kOther;
    if (S_ISLNK(status.st_mode))
      kind = Kind::kLink;
    else if (S_ISDIR(status.st_mode))
      kind = Kind::kFolder;
    else if (S_ISREG(status.st_mode))
      kind = Kind::kFile;
    items->push_back({name, folder / name, kind, static_cast<std::uint64_t>(status.st_size),
                      FileTimeOf(status.st_mtim)});
  }
  closedir(listing);
  return fault;
}

class OutputFile {
 public:
  explicit OutputFile(const fs::path& path) {
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor_ < 0) fault_ = std::strerror(errno);
  }
  ~OutputFile() { Close(); }
  bool IsOpen() const { return descriptor_ >= 0; }
  const std::string& Fault() const { return fault_; }
  bool WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    // pwrite may take only part of the bytes, so the rest is sent again from where it stopped, and
    // a call broken off by a signal is repeated. For an empty file's piece of 0 bytes the loop
    // does not run and the write succeeds.
    for (std::size_t done = 0; done < size;) {
      const ssize_t wrote =
          pwrite(descriptor_, data + done, size - done, static_cast<off_t>(offset + done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        fault_ = wrote < 0 ? std::strerror(errno) : "the disk is full";
        return false;
      }
      done += static_cast<std::size_t>(wrote);
    }
    return true;
  }
  // The descriptor is given up whatever close returns, so the destructor's second call closes
  // nothing and reports the same result. The first fault is the one kept.
  bool Close() {
    if (descriptor_ < 0) return fault_.empty();
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0 && fault_.empty()) fault_ = std::strerror(errno);
    return fault_.empty();
  }

 private:
  int descriptor_ = -1;
  std::string fault_;
};

std::string Replace(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return "";
  return std::strerror(errno);
}

void RemoveFile(const fs::path& path) { ::unlink(path.c_str()); }

// Each item was looked at itself (AT_SYMLINK_NOFOLLOW): a link shows as one.
class LinkCheck {
 public:
  explicit LinkCheck(const fs::path&) {}
  bool LeadsElsewhere(const fs::path&, const std::string&) const { return false; }
};
#endif

// Holds the lock for a scope, so that each way out of it lets go. Code that calls Leave inside
// such a scope, as Pipeline::Work does, must Enter again before the scope ends.
struct Held {
  explicit Held(Lock& lock) : lock_(lock) { lock_.Enter(); }
  ~Held() { lock_.Leave(); }
  Lock& lock_;
};

struct FileToPack {
  std::string name;  // in the archive
  fs::path path;
  std::uint64_t size;
  std::uint64_t time;
};

std::string Shown(const fs::path& path) { return path.u8string(); }

// Every file below `folder`, its name joined by '/'; the faults name each file that cannot go in.
void Walk(const fs::path& folder, const std::string& prefix, const LinkCheck& links,
          std::vector<FileToPack>* files, std::vector<std::string>* faults) {
  // A folder that cannot be listed adds one fault and ends only its own branch; the caller goes on
  // with the next item. One run so gathers the faults of the whole tree, and PackFolder writes
  // nothing if there are any.
  std::vector<FolderItem> items;
  const std::string fault = ListFolder(folder, &items);
  if (!fault.empty()) {
    faults->push_back(Shown(folder) + ": " + fault + "; check that it exists and may be read");
    return;
  }
  for (FolderItem& item : items) {
    const std::string name = prefix + item.name;
    const std::string shown = Shown(item.path);
    switch (item.kind) {
      case Kind::kLink:
        faults->push_back(shown +
                          ": is a link, which the packer does not follow; put the file or folder "
                          "itself there, or move the link out of the folder");
        continue;
      case Kind::kOther:
        faults->push_back(shown +
                          ": is not a file or folder (a device, pipe or socket); move it out of "
                          "the folder");
        continue;
      case Kind::kFolder:
        // The prefix always ends in '/' below the root, so that "bgm/" and "a.ogg" join to
        // "bgm/a.ogg". Folders themselves are not recorded, so an empty one leaves no trace in the
        // archive.
        Walk(item.path, name + "/", links, files, faults);
        continue;
      case Kind::kFile:
        break;
    }
    const std::string nameFault = xp3::EntryNameFault(name);
    // The name is checked first, since LeadsElsewhere converts it from UTF-8 and needs it well
    // formed.
    if (nameFault.empty() && links.LeadsElsewhere(item.path, name)) {
      faults->push_back(shown +
                        ": is a link, which the packer does not follow; put the file itself "
                        "there, or move the link out of the folder");
    } else if (!nameFault.empty()) {
      faults->push_back(shown + ": its name in the archive, \"" + name + "\", " + nameFault +
                        "; rename it");
    } else if (item.size > xp3::kMostArchiveBytes) {
      faults->push_back(shown + ": is " + std::to_string(item.size) +
                        " bytes, 2 GiB or more, which the engine reads wrongly; split it");
    } else {
      files->push_back({name, std::move(item.path), item.size, item.time});
    }
  }
}

// A piece of a file: what one worker reads and packs at a time.
struct Job {
  std::size_t file;
  std::uint64_t offset;
  std::size_t size;
};

// Passes between threads without being locked as a whole. The worker that took the piece has it to
// itself until it sets `done`; from then until Written the writing thread has it. Only `done` and
// `job` are touched under the lock.
struct Slot {
  bool done = false;
  std::size_t job = 0;
  std::string fault;
  xp3::Bytes input;
  xp3::PackedSegment packed;
};

// The pieces' packing, on workers, each piece into the slot it has of a ring; pieces are taken in
// order, and a piece waits for its slot until the one before it there was written.
class Pipeline {
 public:
  // Files and jobs are kept by reference and read by the workers without a lock, so both must
  // outlive the pipeline and stay unchanged while it runs.
  Pipeline(const std::vector<FileToPack>& files, const std::vector<Job>& jobs, std::size_t slots)
      : files_(files), jobs_(jobs), slots_(slots) {}

  // The body each worker runs until the pieces run out or Stop is called. Each has its own packer,
  // because a SegmentPacker reuses one zlib stream from piece to piece and cannot be shared.
  void Work() {
    xp3::SegmentPacker packer;
    Held held(lock_);
    for (;;) {
      while (!stopped_ && next_ < jobs_.size() && next_ >= written_ + slots_.size()) lock_.Wait();
      if (stopped_ || next_ >= jobs_.size()) return;
      const std::size_t number = next_++;
      // With 8 slots, piece 8 goes into slot 0 again. The wait above holds it back while written_
      // is 0, that is, until piece 0 has been written and the slot is free.
      Slot& slot = slots_[number % slots_.size()];
      // Reading and compressing happen outside the lock; holding it here would let only one worker
      // pack at a time.
      lock_.Leave();
      slot.fault = Pack(jobs_[number], packer, slot);
      lock_.Enter();
      slot.job = number;
      slot.done = true;
      lock_.WakeAll();
    }
  }

  // The slot of piece `number` once it is packed.
  Slot& Packed(std::size_t number) {
    // Waits for this one piece, though later ones may be done before it; this is what puts the
    // output in order. The slot returned may be used only until Written is called with the same
    // number.
    Held held(lock_);
    Slot& slot = slots_[number % slots_.size()];
    while (!(slot.done && slot.job == number)) lock_.Wait();
    return slot;
  }

  void Written(std::size_t number) {
    // Frees the slot and moves the window on by one piece. written_ is set, not counted up, so
    // this has to be called in order, once for each piece Packed returned.
    Held held(lock_);
    slots_[number % slots_.size()].done = false;
    written_ = number + 1;
    lock_.WakeAll();
  }

  void Stop() {
    // Wakes the workers that wait for a free slot so that they return. One in the middle of a
    // piece finishes it first.
    Held held(lock_);
    stopped_ = true;
    lock_.WakeAll();
  }

 private:
  std::string Pack(const Job& job, xp3::SegmentPacker& packer, Slot& slot) {
    // Runs in a worker without the lock and touches only its own slot. An empty result also clears
    // the fault of the slot's earlier piece; after a fault, slot.packed may still hold that
    // earlier piece's bytes, so the fault has to be looked at first.
    const FileToPack& file = files_[job.file];
    InputFile input(LongPathForm(file.path));
    if (!input.IsOpen())
      return Shown(file.path) + ": cannot read it: " + input.Fault() +
             "; check that it may be read";
    // The pieces were cut from the size the walk saw, so a file that has since grown or shrunk no
    // longer fits them. The file is opened anew for each piece, and so tested for each.
    if (input.Size() != file.size) {
      return Shown(file.path) + ": changed while it was packed; pack again once nothing writes it";
    }
    slot.input.resize(job.size);
    // A short read without Failed() means that the file ended early, which is a change since it
    // was opened and not a disk error.
    if (input.ReadAt(job.offset, slot.input.data(), job.size) != job.size) {
      return Shown(file.path) + (input.Failed() ? ": cannot read it; check the disk"
                                                : ": changed while it was packed; pack again once "
                                                  "nothing writes it");
    }
    packer.Pack(slot.input.data(), job.size, xp3::CompressedByKind(file.name), &slot.packed);
    return "";
  }

  const std::vector<FileToPack>& files_;
  const std::vector<Job>& jobs_;
  std::vector<Slot> slots_;
  Lock lock_;
  std::size_t next_ = 0;
  std::size_t written_ = 0;
  bool stopped_ = false;
};

// The pieces of every file in order; an empty file is one empty piece, as the engine needs a
// segment in every entry.
std::vector<Job> PiecesOf(const std::vector<FileToPack>& files) {
  std::vector<Job> jobs;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::uint64_t offset = 0;
    // The body runs before the test, which gives an empty file its one piece of size 0. With a
    // segment size S, a file of 2S + 5 bytes gives pieces of S, S and 5, and one of exactly 2S
    // gives two with no empty piece after them.
    do {
      const auto size = static_cast<std::size_t>(
          std::min<std::uint64_t>(files[i].size - offset, xp3::kPackSegmentSize));
      jobs.push_back({i, offset, size});
      offset += size;
    } while (offset < files[i].size);
  }
  return jobs;
}

// Writes the archive to `temporary`: the header, each piece as it comes packed, the index, and
// the header again with the index's place.
std::string WriteArchive(const std::vector<FileToPack>& files, const fs::path& temporary,
                         unsigned threads, PackOutcome* outcome) {
  OutputFile output(temporary);
  if (!output.IsOpen())
    return Shown(temporary) + ": cannot write it: " + output.Fault() +
           "; check that its folder exists and may be written";
  const auto writeFault = [&] {
    return Shown(temporary) + ": cannot write it: " + output.Fault() +
           "; free some room or write the archive elsewhere";
  };
  constexpr xp3::Header kHeader = xp3::Header::kCushion;
  // The index's place is not known until all the data is written, so 0 stands there for now and
  // the true header is written last.
  const xp3::Bytes placeholder = xp3::ArchiveHeader(kHeader, 0);
  if (!output.WriteAt(0, placeholder.data(), placeholder.size())) return writeFault();

  std::vector<xp3::IndexEntry> index(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    index[i].name = files[i].name;
    index[i].originalSize = files[i].size;
    // Adler-32 of no bytes, which is 1: the starting value each piece's checksum is combined onto,
    // and the final one for an empty file.
    index[i].adler = static_cast<std::uint32_t>(adler32(0, Z_NULL, 0));
    index[i].hasTime = true;
    index[i].time = files[i].time;
  }
  const std::vector<Job> jobs = PiecesOf(files);
  Pipeline pipeline(files, jobs, std::size_t{threads} * kSegmentsAThread);
  std::string fault;
  std::uint64_t at = xp3::DataStart(kHeader);
  {
    // Declared after the pipeline and inside its own block: the block's end joins the threads
    // before the index is built, and before the pipeline they work on is destroyed.
    Workers workers(threads, [&pipeline] { pipeline.Work(); });
    for (std::size_t number = 0; number < jobs.size() && fault.empty(); ++number) {
      Slot& slot = pipeline.Packed(number);
      const Job& job = jobs[number];
      xp3::IndexEntry& entry = index[job.file];
      const xp3::PackedSegment& packed = slot.packed;
      if (!slot.fault.empty()) {
        fault = slot.fault;
      } else if (packed.stored.size() > xp3::kMostArchiveBytes - at) {
        fault = Shown(files[job.file].path) +
                ": with it the archive reaches 2 GiB, which the engine reads wrongly; pack the "
                "folder as two archives (patch2.xp3 and patch3.xp3)";
      } else if (!output.WriteAt(at, packed.stored.data(), packed.stored.size())) {
        fault = writeFault();
      } else {
        // The pieces were summed apart, each from a fresh start; combining them in file order with
        // each one's unpacked length gives the checksum of the whole file without reading it
        // again.
        entry.adler = static_cast<std::uint32_t>(
            adler32_combine(entry.adler, packed.adler, static_cast<z_off_t>(job.size)));
        // Stored pieces of one file lie back to back: one raw segment holds them all.
        xp3::SegmentRecord* last = entry.segments.empty() ? nullptr : &entry.segments.back();
        // Raw pieces of 10 and 6 bytes, the first at 100, become one record at 100 of 16 bytes,
        // since 100 + 10 is where the second lies. A zlib piece always gets a record of its own,
        // and a raw piece after it starts a new one.
        if (!packed.zlib && last && !last->zlib && last->at + last->stored == at) {
          last->original += job.size;
          last->stored += job.size;
        } else {
          entry.segments.push_back({packed.zlib, at, job.size, packed.stored.size()});
        }
        at += packed.stored.size();
      }
      // Done after the last use of the slot, as a worker may fill it again at once.
      pipeline.Written(number);
    }
    // Must come before the block ends: no more slots will be freed, and a worker waiting for one
    // would keep the join from ever returning. Without a fault there is no need, as the workers
    // leave once the pieces run out.
    if (!fault.empty()) pipeline.Stop();
  }
  if (!fault.empty()) return fault;

  const xp3::Bytes block = xp3::IndexBlockOf(index, xp3::IndexEncoding::kZlib);
  // Written as a subtraction so that no sum can overflow; `at` does not pass the limit, because
  // each piece was held to the same test before it was added.
  if (block.size() > xp3::kMostArchiveBytes - at) {
    return "the archive's index reaches past 2 GiB, which the engine reads wrongly; pack the "
           "folder as two archives";
  }
  const xp3::Bytes header = xp3::ArchiveHeader(kHeader, at);
  // The order matters: the header points to the index only once the index has been written. Close
  // is part of the test because some systems report a failed write only when the file is closed.
  if (!output.WriteAt(at, block.data(), block.size()) ||
      !output.WriteAt(0, header.data(), header.size()) || !output.Close())
    return writeFault();
  // Counts the records in the index, after raw pieces were joined, and so not the pieces that were
  // packed.
  for (const xp3::IndexEntry& entry : index) outcome->segments += entry.segments.size();
  outcome->bytes = at + block.size();
  return "";
}

bool Inside(const fs::path& path, const fs::path& folder) {
  // For a folder /g/data, /g/data/a.xp3 gives "a.xp3" and the folder itself gives ".", both
  // inside; /g/patch.xp3 gives "../patch.xp3", outside. Paths with no common root, such as two
  // drives, give an empty path and count as outside.
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

PackOutcome PackFolder(const fs::path& folder, const fs::path& out, unsigned threads) {
  PackOutcome outcome;
  std::error_code error;
  if (!fs::is_directory(LongPathForm(folder), error)) {
    outcome.faults.push_back(Shown(folder) + ": is not a folder; name the folder to pack");
    return outcome;
  }
  // Both paths are made absolute, with links resolved as far as they exist, so that the comparison
  // is not misled by "..", a link or a relative path. The weak form is needed because the archive
  // may not exist yet.
  const fs::path wholeFolder = fs::weakly_canonical(fs::absolute(folder), error);
  const fs::path wholeOut = fs::weakly_canonical(fs::absolute(out), error);
  if (Inside(wholeOut, wholeFolder)) {
    outcome.faults.push_back(Shown(out) + ": lies inside " + Shown(folder) +
                             ", which would pack the archive into itself; write it elsewhere");
    return outcome;
  }

  std::vector<FileToPack> files;
  Walk(folder, "", LinkCheck(folder), &files, &outcome.faults);
  std::sort(files.begin(), files.end(), [](const FileToPack& a, const FileToPack& b) {
    return xp3::EntryNameBefore(a.name, b.name);
  });
  // The engine lowers A-Z of every name it looks up: names alike but for that are one to it.
  std::vector<std::pair<std::string, const FileToPack*>> keys;
  // The keys point into `files`, which is therefore sorted before this and must not be reordered
  // or grown while they are in use.
  for (const FileToPack& file : files) keys.push_back({xp3::EngineNameKey(file.name), &file});
  // Brings names with the same key together, and being stable keeps them in archive order, so the
  // messages come out the same each time. Three such names give two faults, each naming a file and
  // the one before it.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (keys[i].first == keys[i - 1].first) {
      outcome.faults.push_back(Shown(keys[i].second->path) + ": is one name with " +
                               Shown(keys[i - 1].second->path) +
                               " to the engine, which ignores the letter case of A to Z; rename "
                               "one of them");
    }
  }
  // Said only when nothing else is wrong: a folder that holds nothing but links, say, already has
  // faults that explain why no file was taken.
  if (outcome.faults.empty() && files.empty())
    outcome.faults.push_back(Shown(folder) + ": holds no files; an archive needs at least one");
  if (!outcome.faults.empty()) return outcome;

  // The core count may be reported as 0 when it is not known; the clamp makes that 1.
  if (threads == 0) threads = std::clamp(Cores(), 1u, kMostThreads);
  fs::path temporary = out;
  // += adds to the file name where /= would add a level: patch.xp3 becomes patch.xp3.packing in
  // the same folder, so that putting it in place is a rename within one file system.
  temporary += ".packing";
  const std::string fault = WriteArchive(files, temporary, threads, &outcome);
  if (fault.empty()) {
    // WriteArchive has returned, so the temporary file is closed by now, as Windows needs before
    // it can be moved. Until this step `out` itself has not been written to.
    const std::string replaced = Replace(temporary, out);
    if (!replaced.empty())
      outcome.faults.push_back(Shown(out) + ": cannot put the archive in its place: " + replaced +
                               "; close any program that has it open");
  } else {
    outcome.faults.push_back(fault);
  }
  if (!outcome.faults.empty()) {
    RemoveFile(temporary);
    return outcome;
  }

  outcome.files = files.size();
  const auto inSubFolders = static_cast<std::size_t>(std::count_if(
      files.begin(), files.end(),
      [](const FileToPack& file) { return file.name.find('/') != std::string::npos; }));
  // A note and not a fault, as the archive is already in place. The count being above 0 is also
  // what lets the result of find_if be dereferenced below.
  if (inSubFolders > 0) {
    outcome.notes.push_back(
        std::to_string(inSubFolders) + " of " + std::to_string(files.size()) +
        " files lie in sub-folders and keep their path (such as \"" +
        std::find_if(
            files.begin(), files.end(),
            [](const FileToPack& file) { return file.name.find('/') != std::string::npos; })
            ->name +
        "\"); the engine's standard start-up finds the files of a patch archive by their bare "
        "name at its root only, so only a script that names their path reaches them");
  }
  return outcome;
}
