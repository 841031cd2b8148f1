// File operations on real files under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/failures/failure_reason.h"
#include "platform/failures/holders.h"
#include "platform/paths/pure/path_forms.h"
#include "platform/replacement/file_operations.h"
#include "platform/text/utf16.h"
#include "tests/win/test_files.h"

namespace {
// The fixture gives the file tests a directory that is made before each one and removed after it,
// and they check both the outcome an operation reports and what is then on disk. Paths go to the
// platform through Target, while Put, Read and Entries set up and inspect the files separately
// from the operation under test. Counting the entries shows whether a write left its temporary
// file behind. The helpers build on this shared path, so they are of use only between SetUp and
// TearDown; the last two tests do without it.
std::wstring gDirectory;

std::wstring PathOf(const std::wstring& name) { return gDirectory + L"\\" + name; }

// As the platform takes a full path: in the form Windows accepts at any length.
WideText Target(const std::wstring& path) { return ExtendedLengthForm(WideText(path.c_str())); }

// The size goes along separately, so an empty string is a write of no bytes and a zero byte does
// not end the content.
FileOutcome Write(const WideText& path, const std::string& bytes) {
  return WriteWholeFile(path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// A path without a readable file gives "(missing)", which the tests compare with like any other
// content.
std::string Read(const std::wstring& name) { return ReadWholeFile(PathOf(name)); }

std::vector<std::wstring> Entries() { return DirectoryEntries(gDirectory); }

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { gDirectory = MakeTestDirectory(L"files-test"); }
  void TearDown() override { RemoveTree(gDirectory); }
};

// A folder of the wanted name and a path through a missing folder both count as no file.
TEST_F(FilesTest, FileExistsAtMatchesAnyLetterCaseAndNoDirectory) {
  Put(PathOf(L"ExTrans.DLL"), "x");
  CreateDirectoryW(PathOf(L"patch.xp3").c_str(), nullptr);
  EXPECT_TRUE(FileExistsAt(Target(PathOf(L"extrans.dll"))));
  EXPECT_TRUE(FileExistsAt(Target(PathOf(L"EXTRANS.DLL"))));
  EXPECT_FALSE(FileExistsAt(Target(PathOf(L"patch.xp3"))));
  EXPECT_FALSE(FileExistsAt(Target(PathOf(L"missing.dll"))));
  EXPECT_FALSE(FileExistsAt(Target(PathOf(L"missing\\extrans.dll"))));
}

TEST_F(FilesTest, WriteWholeFileLeavesExactlyTheNewBytes) {
  // Far longer than the 11 bytes written over it, so a write that failed to shorten the file would
  // leave a tail of old bytes.
  Put(PathOf(L"patch.xp3"), std::string(10000, 'o'));
  // The second time replaces the file that the first write put there.
  for (int time = 1; time <= 2; ++time) {
    EXPECT_FALSE(Write(Target(PathOf(L"patch.xp3")), "new content").failed()) << time;
    EXPECT_EQ(Read(L"patch.xp3"), "new content") << time;
  }
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"patch.xp3"}) << "a temporary file was left";
}

TEST_F(FilesTest, WriteWholeFileTakesBytesFromAnyAddress) {
  const std::string buffer = "xxxodd address";
  // Moves the start through the other three positions within a four-byte word. Offset 3 leaves
  // "odd address".
  for (size_t offset : {1, 2, 3}) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data()) + offset;
    const size_t size = buffer.size() - offset;
    EXPECT_FALSE(WriteWholeFile(Target(PathOf(L"odd.bin")), bytes, size).failed());
    EXPECT_EQ(Read(L"odd.bin"), buffer.substr(offset)) << offset;
  }
}

// Tried both over an existing file and where there was none, since no bytes must still mean a
// file.
TEST_F(FilesTest, WriteWholeFileOfNoBytesLeavesAnEmptyFile) {
  Put(PathOf(L"Tarnwick.exe"), "old");
  EXPECT_FALSE(Write(Target(PathOf(L"Tarnwick.exe")), "").failed());
  EXPECT_EQ(Read(L"Tarnwick.exe"), "");
  EXPECT_FALSE(Write(Target(PathOf(L"new.bin")), "").failed());
  EXPECT_EQ(Read(L"new.bin"), "");
}

TEST_F(FilesTest, WriteWholeFileWithAnEmptyPathTouchesNothing) {
  EXPECT_EQ(Write(WideText(), "x").fault, FileFault::Other);
  EXPECT_TRUE(Entries().empty());
}

// One obstacle and what must come of it. The prepare step gets the full path and sets up whatever
// stands in the way of the write.
struct RefusalCase {
  const wchar_t* name;
  void (*prepare)(const std::wstring& path);
  FileFault fault;
  std::string left;  // what the target holds afterwards
  bool systemWords;  // the reason is the system's; a fault of the program's own has none
};

// The prepare functions are plain pointers and cannot capture, so a handle they open comes back
// through here. INVALID_HANDLE_VALUE means that the case holds none.
HANDLE gHeld;

TEST_F(FilesTest, WriteWholeFileRefusesAndKeepsWhatCannotBeRewritten) {
  const RefusalCase cases[] = {
      {L"readonly.xp3",
       [](const std::wstring& path) {
         Put(path, "old read-only");
         SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
       },
       FileFault::DeniedOrReadOnly, "old read-only", true},
      {L"held.exe",
       [](const std::wstring& path) {
         Put(path, "old held");
         gHeld = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       },
       FileFault::InUse, "old held", true},
      {L"folder.xp3", [](const std::wstring& path) { CreateDirectoryW(path.c_str(), nullptr); },
       FileFault::WrongKind, "(missing)", false},
      {L"missing\\patch.xp3", [](const std::wstring&) {}, FileFault::Other, "(missing)", true},
  };
  for (const RefusalCase& c : cases) {
    const std::wstring path = PathOf(c.name);
    gHeld = INVALID_HANDLE_VALUE;
    c.prepare(path);
    const FileOutcome outcome = Write(Target(path), "new");
    // Closed only after the write was refused, yet before the content is read, because the
    // exclusive hold would keep the test from reading too.
    if (gHeld != INVALID_HANDLE_VALUE) CloseHandle(gHeld);
    EXPECT_EQ(outcome.fault, c.fault) << c.name;
    EXPECT_EQ(!outcome.reason.empty(), c.systemWords) << c.name;
    EXPECT_EQ(ReadWholeFile(path), c.left) << c.name;
  }
  // A refused write must not have cleared the attribute or replaced the folder on its way.
  EXPECT_TRUE(GetFileAttributesW(PathOf(L"readonly.xp3").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(GetFileAttributesW(PathOf(L"folder.xp3").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  // The read-only file, the held file and the folder. The fourth case has no parent folder and so
  // leaves nothing.
  EXPECT_EQ(Entries().size(), 3u) << "a temporary file was left";
}

// Holds a file open without sharing for a moment, as a virus scanner does with a new file.
class BriefHold {
 public:
  BriefHold(const std::wstring& path, DWORD milliseconds) : milliseconds_(milliseconds) {
    // Opened here and not in the thread, so the hold is in place once the constructor returns.
    // Share mode 0 shuts out every other open for reading, writing or deleting.
    file_ = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    thread_ = CreateThread(nullptr, 0, Release, this, 0, nullptr);
  }
  ~BriefHold() {
    // The thread uses this object, which must therefore live until it ends. After the wait the
    // file is free again, so a test can read it once the scope closes.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  // Tells whether the open succeeded, and stays true after the release. Without a real hold the
  // test would pass without having tried anything.
  bool holding() const { return file_ != INVALID_HANDLE_VALUE; }

 private:
  static DWORD WINAPI Release(void* self) {
    auto* hold = static_cast<BriefHold*>(self);
    Sleep(hold->milliseconds_);
    CloseHandle(hold->file_);
    return 0;
  }
  DWORD milliseconds_;
  HANDLE file_;
  HANDLE thread_;
};

TEST_F(FilesTest, AFileHeldForAMomentIsWrittenAndDeletedOnceLetGo) {
  Put(PathOf(L"Tarnwick.exe"), "old");
  {
    // The write starts within the 500 ms, so it can succeed only by outlasting the hold. The
    // deletion below is put to the same test.
    BriefHold scanner(PathOf(L"Tarnwick.exe"), 500);
    ASSERT_TRUE(scanner.holding());
    EXPECT_FALSE(Write(Target(PathOf(L"Tarnwick.exe")), "new").failed());
  }
  EXPECT_EQ(Read(L"Tarnwick.exe"), "new");
  {
    BriefHold scanner(PathOf(L"Tarnwick.exe"), 500);
    ASSERT_TRUE(scanner.holding());
    EXPECT_FALSE(DeleteFileAt(Target(PathOf(L"Tarnwick.exe"))).failed());
  }
  EXPECT_EQ(Read(L"Tarnwick.exe"), "(missing)");
  EXPECT_TRUE(Entries().empty()) << "a temporary file was left";
}

// Leftovers that fit the pattern of the target's temporaries go, even with other letter case. What
// cannot be removed stays and must not stop the new write.
TEST_F(FilesTest, StaleTemporariesNeitherBlockNorSurviveWhereTheyCanBeRemoved) {
  Put(PathOf(L"patch.xp3.installing"), "stale, read-only");
  SetFileAttributesW(PathOf(L"patch.xp3.installing").c_str(), FILE_ATTRIBUTE_READONLY);
  Put(PathOf(L"patch.xp3.0badf00d.installing"), "stale");
  Put(PathOf(L"PATCH.XP3.C0FFEE00.INSTALLING"), "stale");
  // A folder whose name fits the pattern: only files may be cleared away.
  CreateDirectoryW(PathOf(L"patch.xp3.1234abcd.installing").c_str(), nullptr);
  // Near misses that belong to others: another ending, no target name, another target's temporary,
  // and a middle part that is not eight hex digits.
  const std::vector<std::wstring> others = {L"patch.xp3.bak", L"notes.installing",
                                            L"Tarnwick.exe.0badf00d.installing",
                                            L"patch.xp3.mine.installing"};
  for (const std::wstring& name : others) Put(PathOf(name), "someone else's");

  EXPECT_FALSE(Write(Target(PathOf(L"patch.xp3")), "new").failed());
  EXPECT_EQ(Read(L"patch.xp3"), "new");
  EXPECT_EQ(Read(L"patch.xp3.0badf00d.installing"), "(missing)");
  EXPECT_EQ(Read(L"PATCH.XP3.C0FFEE00.INSTALLING"), "(missing)");
  EXPECT_EQ(Read(L"patch.xp3.installing"), "stale, read-only") << "not ours to make writable";
  EXPECT_TRUE(GetFileAttributesW(PathOf(L"patch.xp3.1234abcd.installing").c_str()) &
              FILE_ATTRIBUTE_DIRECTORY);
  for (const std::wstring& name : others)
    EXPECT_EQ(Read(name), "someone else's") << Narrow(name.c_str(), name.size()).c_str();
  // The three are the new file, the read-only leftover and the folder.
  EXPECT_EQ(Entries().size(), 3u + others.size()) << "a temporary file was left";
}

// The longer file begins with exactly the expected bytes, so it is caught only if the check looks
// beyond their end.
TEST_F(FilesTest, CheckFileHoldsTellsAChangedOrVanishedFileFromTheOneWritten) {
  const std::string written = "the bytes written";
  const struct {
    const char* what;
    const char* content;  // nullptr: no file
    FileFault fault;
  } cases[] = {
      {"the same bytes", "the bytes written", FileFault::None},
      {"one byte changed", "the bytes wriTten", FileFault::NotAsWritten},
      {"cut short", "the bytes", FileFault::NotAsWritten},
      {"longer", "the bytes written, and more", FileFault::NotAsWritten},
      {"emptied", "", FileFault::NotAsWritten},
      {"taken away", nullptr, FileFault::Blocked},
  };
  for (const auto& c : cases) {
    const std::wstring path = PathOf(L"Tarnwick.exe");
    // Clears the file of the case before, so that the row without content really finds none.
    DeleteFileW(path.c_str());
    if (c.content) Put(path, c.content);
    const FileOutcome outcome = CheckFileHolds(
        Target(path), reinterpret_cast<const unsigned char*>(written.data()), written.size());
    EXPECT_EQ(outcome.fault, c.fault) << c.what;
    // Only the vanished file is a failure of a system call with words to report. Differing content
    // is found by comparing, so its reason stays empty.
    EXPECT_EQ(outcome.reason.empty(), c.fault != FileFault::Blocked) << c.what;
  }
}

TEST_F(FilesTest, CheckFileHoldsReadsFilesLargerThanItsBuffer) {
  // The extra 17 bytes keep the size off any round buffer size, so the last read is a partial one.
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // i * 7 alone repeats every 256 bytes. The second term shifts each block of 4096, so byte 0 is 0
  // and byte 4096 is 1, and a block read twice or out of order would show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  const std::wstring path = PathOf(L"patch.xp3");
  Put(path, bytes);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_EQ(CheckFileHolds(Target(path), data, bytes.size()).fault, FileFault::None);
  // Changes the expected bytes while the file stays as it was. The pointer remains valid because
  // the string keeps its size.
  bytes[bytes.size() - 1] ^= 1;  // the last byte, in the last of several reads
  EXPECT_EQ(CheckFileHolds(Target(path), data, bytes.size()).fault, FileFault::NotAsWritten);
}

TEST_F(FilesTest, WhoHoldsKnowsARunningProgramsImage) {
  wchar_t module[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  // The test program is itself a running image, so no second process is needed.
  const Holders own = WhoHolds(Target(std::wstring(module, length)));
  EXPECT_TRUE(own.runningImage) << "this test program's own image";

  Put(PathOf(L"Tarnwick.exe"), "not running");
  const Holders idle = WhoHolds(Target(PathOf(L"Tarnwick.exe")));
  EXPECT_FALSE(idle.runningImage);
  EXPECT_STREQ(idle.programs.c_str(), "");
}

TEST_F(FilesTest, DeleteFileAtSaysWhyItCouldNot) {
  Put(PathOf(L"patch.xp3"), "x");
  EXPECT_FALSE(DeleteFileAt(Target(PathOf(L"patch.xp3"))).failed());
  EXPECT_FALSE(FileExistsAt(Target(PathOf(L"patch.xp3"))));
  // The file is already gone, and deleting nothing is reported as a failure, not as success.
  EXPECT_EQ(DeleteFileAt(Target(PathOf(L"patch.xp3"))).fault, FileFault::Other);

  Put(PathOf(L"readonly.xp3"), "kept");
  SetFileAttributesW(PathOf(L"readonly.xp3").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(DeleteFileAt(Target(PathOf(L"readonly.xp3"))).fault, FileFault::DeniedOrReadOnly);
  EXPECT_EQ(Read(L"readonly.xp3"), "kept");
}

// Folder names outside every ANSI code page, and paths longer than MAX_PATH.
TEST_F(FilesTest, WritesAndDeletesInAnyFolderWindowsAccepts) {
  // Each step adds a backslash and 40 characters until the path has at least 300, beyond the 260
  // of MAX_PATH.
  std::wstring deep = gDirectory;
  while (deep.size() < 300) deep += L"\\" + std::wstring(40, L'深');
  const std::wstring folders[] = {PathOf(L"ブリンドル〜♪"), PathOf(L"게임"),
                                  PathOf(L"Brindlemoor淺汉化"), deep};
  for (const std::wstring& folder : folders) {
    // Creates the parents from the top down, as CreateDirectoryW makes one level at a time. The
    // first pass names the test directory itself, which exists, and that failure does not matter;
    // the later ones stop at each further backslash.
    for (size_t at = gDirectory.size() + 1; at != std::wstring::npos;
         at = folder.find(L'\\', at + 1))
      CreateDirectoryW(Reachable(folder.substr(0, at)).c_str(), nullptr);
    // No backslash follows the last level, so the loop never reaches it.
    CreateDirectoryW(Reachable(folder).c_str(), nullptr);
    const std::wstring target = folder + L"\\patch.xp3";
    const std::string shown(Narrow(target.c_str(), target.size()).c_str());
    EXPECT_FALSE(Write(Target(target), "payload").failed()) << shown;
    EXPECT_EQ(ReadWholeFile(target), "payload") << shown;
    EXPECT_TRUE(FileExistsAt(Target(target))) << shown;
    EXPECT_FALSE(DeleteFileAt(Target(target)).failed()) << shown;
    EXPECT_EQ(ReadWholeFile(target), "(missing)") << shown;
    EXPECT_TRUE(DirectoryEntries(folder).empty()) << shown << ": a temporary file was left";
  }
}

TEST(FailureOutcome, GivesTheSystemsOwnWordsWithoutTheLineBreakAndItsErrorNumber) {
  // The expected words are fetched at run time, because they depend on the language of the system.
  wchar_t system[512];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, ERROR_SHARING_VIOLATION, 0, system, 512, nullptr);
  ASSERT_GT(length, 0u);
  std::wstring expected(system, length);
  // System messages end in a line break, which would split the sentence before the error number is
  // added.
  while (!expected.empty() && (expected.back() == L'\n' || expected.back() == L'\r'))
    expected.pop_back();
  expected += L"（错误代码 32）";
  const FileOutcome outcome = FailureOutcome(ERROR_SHARING_VIOLATION);
  EXPECT_EQ(outcome.fault, FileFault::InUse);
  EXPECT_STREQ(outcome.reason.c_str(), Narrow(expected.c_str(), expected.size()).c_str());

  // A number for which the system has no text leaves just the number, in decimal: 0x2345678 is
  // 36984440.
  EXPECT_STREQ(FailureOutcome(0x2345678).reason.c_str(), "错误代码 36984440");
}

TEST(Runtime, FilesBesideTheProgramAreInTheExecutablesDirectoryWhichIsTheCurrentOne) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring directory(module);
  directory.resize(directory.rfind(L'\\'));
  // Moves away first, so that the check can succeed only if InitialiseRuntime sets the current
  // directory itself.
  SetCurrentDirectoryW(L"C:\\");
  InitialiseRuntime();
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  EXPECT_EQ(std::wstring(current), directory);

  // Away again, so that a name resolved against the current directory would miss the program's
  // folder.
  SetCurrentDirectoryW(L"C:\\");
  const char name[] = "beside-游戏〜♪게임.bin";
  // The same name spelt in wide characters. Reading through it shows that the narrow name reached
  // the disk with each character intact.
  const std::wstring path = directory + L"\\beside-游戏〜♪게임.bin";
  const unsigned char beside[] = {'b', 'e', 's', 'i', 'd', 'e'};
  EXPECT_FALSE(WriteFileBesideProgram(name, beside, sizeof beside).failed());
  EXPECT_EQ(ReadWholeFile(path), "beside");
  EXPECT_TRUE(FileExistsBesideProgram(name));
  EXPECT_FALSE(DeleteFileBesideProgram(name).failed());
  EXPECT_FALSE(FileExistsBesideProgram(name));
  EXPECT_EQ(ReadWholeFile(path), "(missing)");
}
}  // namespace
