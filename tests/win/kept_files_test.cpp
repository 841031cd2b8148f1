// The operations that keep originals and put them back, on real files under Wine.
#include "platform/replacement/kept_files.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <string>
#include <vector>

#include "platform/hashing/sha256_hash.h"
#include "platform/paths/program_folder.h"
#include "platform/paths/pure/path_forms.h"
#include "platform/replacement/file_operations.h"
#include "tests/win/test_files.h"

namespace {
// Runs each operation on files inside a fresh test directory and checks the reported fault, the
// bytes on disk and what the folder lists afterwards. The fixture makes the directory, names it as
// the program folder and creates an empty Game.originals in it. The tests then lay out files
// through Put, call an operation on paths built by At, and look at the result through Read and
// DirectoryEntries, so that a refusal is also shown to have changed nothing. The directory's path
// is shared at namespace scope, which lets the helpers and the captureless lambdas of the move
// cases reach it.
std::wstring gDirectory;

// As the platform takes a full path: in the form Windows accepts at any length.
WideText At(const std::wstring& name) {
  return ExtendedLengthForm(WideText((gDirectory + L"\\" + name).c_str()));
}

// Replaces whatever the file held. CREATE_ALWAYS fails on a read-only file, so a test that reuses
// a name must clear that attribute first. A failed assertion here leaves only this helper; the
// calling test goes on.
void Put(const std::wstring& name, const std::string& content) {
  HANDLE file = CreateFileW(At(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  for (size_t done = 0; done < content.size();) {
    DWORD written = 0;
    // At most 1 MiB a write, and the loop advances by what was really written, so a short write is
    // carried on from where it stopped. Empty content skips the loop and leaves an empty file.
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1 << 20));
    ASSERT_TRUE(WriteFile(file, content.data() + done, piece, &written, nullptr));
    done += written;
  }
  CloseHandle(file);
}

std::string Read(const std::wstring& name) { return ReadWholeFile(gDirectory + L"\\" + name); }

void MakeReadOnly(const std::wstring& name) {
  SetFileAttributesW(At(name).c_str(), FILE_ATTRIBUTE_READONLY);
}

// SHA-256 of "abc" (FIPS 180-2, appendix B.1).
const char kAbcDigest[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class KeptFilesTest : public ::testing::Test {
 protected:
  // The program folder is set before the first operation runs, so that Game.originals is made
  // inside the folder the platform takes for its own.
  void SetUp() override {
    gDirectory = MakeTestDirectory(L"kept-files-test");
    UseProgramFolder(WideText(gDirectory.c_str()));
    ASSERT_FALSE(CreateFolderAt(At(L"Game.originals")).failed());
  }
  void TearDown() override { RemoveTree(gDirectory); }
};

TEST_F(KeptFilesTest, ReadFileContentAtGivesTheSha256OrThatThereIsNoFile) {
  Put(L"abc.txt", "abc");
  FileContent content;
  EXPECT_FALSE(ReadFileContentAt(At(L"abc.txt"), content).failed());
  EXPECT_TRUE(content.present);
  EXPECT_EQ(Hex(content.digest), kAbcDigest);
  // Nothing there, a folder of that name and a path below a missing folder are all successes with
  // no file present. The content still says present from abc.txt, so the first pass also shows
  // that the flag is cleared.
  for (const wchar_t* none : {L"missing.exe", L"Game.originals", L"missing\\x.exe"}) {
    EXPECT_FALSE(ReadFileContentAt(At(none), content).failed());
    EXPECT_FALSE(content.present);
  }
}

TEST_F(KeptFilesTest, ReadFileContentAtSaysWhyAFileCannotBeRead) {
  Put(L"held.exe", "x");
  // A share mode of 0 makes every other open fail for as long as this handle is held, so it is
  // closed only after the read has been tried.
  HANDLE held =
      CreateFileW(At(L"held.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FileContent content;
  const FileOutcome outcome = ReadFileContentAt(At(L"held.exe"), content);
  CloseHandle(held);
  EXPECT_EQ(outcome.fault, FileFault::InUse);
  EXPECT_FALSE(outcome.reason.empty());
}

TEST_F(KeptFilesTest, CopyWholeFileStreamsALargeFileIntoTheFolder) {
  std::string large(48 << 20, '\0');
  // The i * 7 part repeats every 256 bytes, and i >> 12 shifts it by one for each 4 KiB block:
  // byte 0 is 0, byte 4096 is 28672 + 1, which is 1 in its low eight bits. Neighbouring blocks
  // therefore differ, and one copied twice or out of place within a megabyte shows; the whole
  // pattern repeats after 1 MiB.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + (i >> 12));
  Put(L"patch.xp3", large);
  // The peak never falls, so the order matters: the first reading comes once the 48 MiB string is
  // already in memory, the second before Read brings in another copy of that size. Only the
  // copying itself lies between them.
  PROCESS_MEMORY_COUNTERS before = {};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
  unsigned char digest[kFileDigestSize];
  EXPECT_FALSE(CopyWholeFile(At(L"patch.xp3"), At(L"Game.originals\\patch.xp3"), digest).failed());
  PROCESS_MEMORY_COUNTERS after = {};
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  const std::string copied = Read(L"Game.originals\\patch.xp3");
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would try to print both 48 MiB strings on a
  // failure.
  EXPECT_TRUE(copied == large) << "the copy holds other bytes";
  FileContent content;
  ASSERT_FALSE(ReadFileContentAt(At(L"patch.xp3"), content).failed());
  EXPECT_EQ(Hex(digest), Hex(content.digest));
  EXPECT_EQ(DirectoryEntries(gDirectory + L"\\Game.originals"),
            std::vector<std::wstring>{L"patch.xp3"})
      << "a temporary file was left";
  // The copy goes a piece at a time: the file is never held in memory whole.
  EXPECT_LT(after.PeakWorkingSetSize, before.PeakWorkingSetSize + (8u << 20));
}

TEST_F(KeptFilesTest, CopyWholeFileGivesTheSha256OfWhatItCopied) {
  Put(L"abc.exe", "abc");
  unsigned char digest[kFileDigestSize];
  EXPECT_FALSE(CopyWholeFile(At(L"abc.exe"), At(L"Game.originals\\abc.exe"), digest).failed());
  EXPECT_EQ(Hex(digest), kAbcDigest);
  EXPECT_EQ(Read(L"abc.exe"), "abc") << "the source stays as it was";
}

TEST_F(KeptFilesTest, CopyWholeFileRefusesARefusingTargetAndLeavesIt) {
  Put(L"Tarnwick.exe", "new original");
  Put(L"Game.originals\\Tarnwick.exe", "kept before");
  MakeReadOnly(L"Game.originals\\Tarnwick.exe");
  unsigned char digest[kFileDigestSize];
  const FileOutcome outcome =
      CopyWholeFile(At(L"Tarnwick.exe"), At(L"Game.originals\\Tarnwick.exe"), digest);
  EXPECT_EQ(outcome.fault, FileFault::DeniedOrReadOnly);
  EXPECT_EQ(Read(L"Game.originals\\Tarnwick.exe"), "kept before");
  // A missing source is Other for a copy, whereas a move reports KeptCopyMissing for it.
  EXPECT_EQ(CopyWholeFile(At(L"missing.exe"), At(L"Game.originals\\missing.exe"), digest).fault,
            FileFault::Other);
}

TEST_F(KeptFilesTest, MoveWholeFilePutsTheKeptFileBackInOneStep) {
  Put(L"Tarnwick.exe", "installed");
  Put(L"Game.originals\\Tarnwick.exe", "abc");
  unsigned char digest[kFileDigestSize];
  FileContent kept;
  // The digest of the kept file as it stands serves as the recorded one, so the move finds the
  // match it asks for.
  ASSERT_FALSE(ReadFileContentAt(At(L"Game.originals\\Tarnwick.exe"), kept).failed());
  memcpy(digest, kept.digest, kFileDigestSize);
  EXPECT_FALSE(
      MoveWholeFile(At(L"Game.originals\\Tarnwick.exe"), At(L"Tarnwick.exe"), digest).failed());
  EXPECT_EQ(Read(L"Tarnwick.exe"), "abc");
  EXPECT_TRUE(DirectoryEntries(gDirectory + L"\\Game.originals").empty());
}

TEST_F(KeptFilesTest, MoveWholeFileRefusesWhatAWriteWouldAndMovesNothing) {
  const struct {
    const char* what;
    const char* kept;   // what the folder holds
    // Called after both files are written, since a target made read-only earlier could not be
    // filled by Put.
    void (*prepare)();  // before the move
    FileFault fault;
  } cases[] = {
      {"a read-only target", "abc", [] { MakeReadOnly(L"Tarnwick.exe"); },
       FileFault::DeniedOrReadOnly},
      {"a kept file that is not the one recorded", "abd", [] {}, FileFault::KeptCopyChanged},
      {"a kept file gone (quarantined)", "abc",
       [] { ASSERT_TRUE(DeleteFileW(At(L"Game.originals\\Tarnwick.exe").c_str())); },
       FileFault::KeptCopyMissing},
  };
  for (const auto& c : cases) {
    // The first case leaves the target read-only, which would stop the Put below in the next pass.
    // In the first pass there is no such file yet and the call fails harmlessly.
    SetFileAttributesW(At(L"Tarnwick.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
    Put(L"Tarnwick.exe", "installed");
    Put(L"Game.originals\\Tarnwick.exe", c.kept);
    c.prepare();
    unsigned char abc[kFileDigestSize];
    // The expected digest comes from a separate file that always holds "abc", so in the second
    // case the kept "abd" does not match it.
    Put(L"abc", "abc");
    FileContent content;
    ASSERT_FALSE(ReadFileContentAt(At(L"abc"), content).failed());
    memcpy(abc, content.digest, kFileDigestSize);
    const FileOutcome outcome =
        MoveWholeFile(At(L"Game.originals\\Tarnwick.exe"), At(L"Tarnwick.exe"), abc);
    EXPECT_EQ(outcome.fault, c.fault) << c.what;
    EXPECT_EQ(Read(L"Tarnwick.exe"), "installed") << c.what;
    // In the quarantine case the kept file was deleted by the test itself, so there is nothing to
    // compare.
    if (c.fault != FileFault::KeptCopyMissing)
      EXPECT_EQ(Read(L"Game.originals\\Tarnwick.exe"), c.kept) << c.what;
  }
}

TEST_F(KeptFilesTest, RemoveFolderAtRemovesOnlyAnEmptyFolder) {
  EXPECT_FALSE(CreateFolderAt(At(L"Game.originals")).failed()) << "a folder made twice";
  Put(L"Game.originals\\record.txt.0000abcd.installing", "left by an interrupted run");
  Put(L"Game.originals\\notes.txt", "the player's");
  // A folder that still holds something is left alone and counts as success, not as a fault; only
  // the listing tells the two outcomes apart.
  EXPECT_FALSE(RemoveFolderAt(At(L"Game.originals")).failed());
  EXPECT_EQ(DirectoryEntries(gDirectory + L"\\Game.originals"),
            (std::vector<std::wstring>{L"notes.txt", L"record.txt.0000abcd.installing"}));
  // Deleting the record takes its temporaries with it, even where the record itself is gone.
  EXPECT_EQ(DeleteFileAt(At(L"Game.originals\\record.txt")).fault, FileFault::Other);
  DeleteFileW(At(L"Game.originals\\notes.txt").c_str());
  EXPECT_FALSE(RemoveFolderAt(At(L"Game.originals")).failed());
  // This also proves that the temporary went with DeleteFileAt, although that call reported a
  // fault: had it stayed, RemoveFolderAt would have succeeded and left the folder in place.
  EXPECT_TRUE(DirectoryEntries(gDirectory).empty());
  EXPECT_FALSE(RemoveFolderAt(At(L"Game.originals")).failed()) << "a folder that is not there";
}

TEST_F(KeptFilesTest, AFileWhereTheFolderBelongsIsOfTheWrongKind) {
  // The fixture's folder has to go first, or Put could not create a file under the same name.
  ASSERT_FALSE(RemoveFolderAt(At(L"Game.originals")).failed());
  Put(L"Game.originals", "a file of that name");
  EXPECT_EQ(CreateFolderAt(At(L"Game.originals")).fault, FileFault::WrongKind);
  EXPECT_EQ(RemoveFolderAt(At(L"Game.originals")).fault, FileFault::WrongKind);
  Text text;
  EXPECT_EQ(ReadTextFileAt(At(L"Game.originals\\record.txt"), text).fault, FileFault::WrongKind);
  FileContent content;
  EXPECT_EQ(ReadFileContentAt(At(L"Game.originals\\Tarnwick.exe"), content).fault,
            FileFault::WrongKind);
  EXPECT_EQ(Read(L"Game.originals"), "a file of that name");
}

TEST_F(KeptFilesTest, AFolderWhereAFileBelongsIsOfTheWrongKind) {
  Put(L"Tarnwick.exe", "abc");
  ASSERT_TRUE(CreateDirectoryW(At(L"Game.originals\\record.txt").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(At(L"Game.originals\\Tarnwick.exe").c_str(), nullptr));
  Text text;
  const FileOutcome read = ReadTextFileAt(At(L"Game.originals\\record.txt"), text);
  EXPECT_EQ(read.fault, FileFault::WrongKind);
  EXPECT_TRUE(read.reason.empty());
  unsigned char digest[kFileDigestSize];
  EXPECT_EQ(CopyWholeFile(At(L"Tarnwick.exe"), At(L"Game.originals\\Tarnwick.exe"), digest).fault,
            FileFault::WrongKind);
  // The target turns from a file into a folder here, so that the move below meets a directory
  // where it should put the file.
  ASSERT_TRUE(DeleteFileW(At(L"Tarnwick.exe").c_str()));
  ASSERT_TRUE(CreateDirectoryW(At(L"Tarnwick.exe").c_str(), nullptr));
  Put(L"Game.originals\\kept.exe", "abc");
  unsigned char abc[kFileDigestSize];
  // Taking the kept file's own digest rules out KeptCopyChanged, which leaves the folder at the
  // target as the reason for refusal.
  ASSERT_EQ(DigestAt(At(L"Game.originals\\kept.exe"), abc), 0u);
  EXPECT_EQ(MoveWholeFile(At(L"Game.originals\\kept.exe"), At(L"Tarnwick.exe"), abc).fault,
            FileFault::WrongKind);
  EXPECT_EQ(Read(L"Game.originals\\kept.exe"), "abc");
  EXPECT_EQ(DeleteFileAt(At(L"Tarnwick.exe")).fault, FileFault::WrongKind);
  EXPECT_TRUE(GetFileAttributesW(At(L"Tarnwick.exe").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(KeptFilesTest, ATextFileLargerThanARecordIsDamaged) {
  // Exactly 1 MiB, 1048576 bytes, is still read whole; one byte more is Damaged. The text holds
  // the first content when the second read starts, so the empty string at the end shows that a
  // failed read clears it.
  Put(L"Game.originals\\record.txt", std::string(1024 * 1024, 'k'));
  Text text;
  EXPECT_FALSE(ReadTextFileAt(At(L"Game.originals\\record.txt"), text).failed());
  EXPECT_EQ(text.length(), 1024u * 1024);
  Put(L"Game.originals\\record.txt", std::string(1024 * 1024 + 1, 'k'));
  const FileOutcome outcome = ReadTextFileAt(At(L"Game.originals\\record.txt"), text);
  EXPECT_EQ(outcome.fault, FileFault::Damaged);
  EXPECT_STREQ(text.c_str(), "");
}

TEST_F(KeptFilesTest, ReadTextFileAtReadsTheWholeFileOrNothing) {
  Text text;
  // A record that does not exist reads as empty text without a fault, so callers cannot tell it
  // from an empty file by the outcome.
  EXPECT_FALSE(ReadTextFileAt(At(L"Game.originals\\record.txt"), text).failed());
  EXPECT_STREQ(text.c_str(), "");
  Put(L"Game.originals\\record.txt", "kept 00 Tarnwick.exe\nwrote 11 Tarnwick.exe\n");
  EXPECT_FALSE(ReadTextFileAt(At(L"Game.originals\\record.txt"), text).failed());
  EXPECT_STREQ(text.c_str(), "kept 00 Tarnwick.exe\nwrote 11 Tarnwick.exe\n");
}
}  // namespace
