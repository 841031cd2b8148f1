// File operations on real files under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/win/test_files.h"

namespace {
std::string gDirectory;

std::string PathOf(const std::string& name) { return gDirectory + "\\" + name; }

void Put(const std::string& name, const std::string& content) {
  HANDLE file = CreateFileA(PathOf(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

bool Exists(const std::string& name) {
  return GetFileAttributesA(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Read(const std::string& name) { return ReadWholeFile(PathOf(name)); }

std::vector<std::string> Entries() { return DirectoryEntries(gDirectory); }

std::vector<unsigned char> Record(const std::string& bytes, int count, size_t offset = 0) {
  return MakeRecord(bytes, count, offset);
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    gDirectory = std::string(temp) + "files-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(gDirectory.c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string& name : Entries()) {
      SetFileAttributesA(PathOf(name).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileA(PathOf(name).c_str())) RemoveDirectoryA(PathOf(name).c_str());
    }
    RemoveDirectoryA(gDirectory.c_str());
  }
};

TEST_F(FilesTest, FindFileNameMatchesCaseInsensitivelyAndLeavesTheSearchOpen) {
  Put("ExTrans.DLL", "x");
  SearchHandle search = nullptr;
  AnsiText found = FindFileName(PathOf("extrans.dll").c_str(), search);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found, "ExTrans.DLL");  // the name as stored, without its directory
  EXPECT_NE(search, nullptr);
  ReleaseText(found);
  CloseFileSearch(search);
  EXPECT_EQ(search, nullptr);
  CloseFileSearch(search);  // an empty handle is ignored
}

TEST_F(FilesTest, FindFileNameSkipsDirectories) {
  CreateDirectoryA(PathOf("extrans.dll").c_str(), nullptr);
  SearchHandle search = nullptr;
  EXPECT_EQ(FindFileName(PathOf("extrans.dll").c_str(), search), nullptr);
  EXPECT_EQ(search, nullptr);

  CreateDirectoryA(PathOf("a.xp3").c_str(), nullptr);
  Put("b.xp3", "b");
  Put("c.xp3", "c");
  AnsiText first = FindFileName(PathOf("*.xp3").c_str(), search);
  ASSERT_NE(first, nullptr);
  AnsiText second = FindFileName("", search);  // an empty pattern continues the open search
  ASSERT_NE(second, nullptr);
  EXPECT_NE(std::string(first), "a.xp3");
  EXPECT_NE(std::string(second), "a.xp3");
  EXPECT_NE(std::string(first), std::string(second));
  EXPECT_EQ(FindFileName("", search), nullptr);  // nothing left: the search is closed
  EXPECT_EQ(search, nullptr);
  EXPECT_EQ(FindFileName(nullptr, search), nullptr);  // and none is open to continue
  ReleaseText(first);
  ReleaseText(second);
}

TEST_F(FilesTest, WriteWholeFileLeavesExactlyTheNewBytes) {
  Put("patch.xp3", std::string(10000, 'o'));
  const auto record = Record("new content", 11);
  ASSERT_TRUE(WriteWholeFile(PathOf("patch.xp3").c_str(), record.data()));
  EXPECT_EQ(Read("patch.xp3"), "new content");
  ASSERT_TRUE(WriteWholeFile(PathOf("patch.xp3").c_str(), record.data()));  // twice in a row
  EXPECT_EQ(Read("patch.xp3"), "new content");
  EXPECT_EQ(Entries(), std::vector<std::string>{"patch.xp3"}) << "a temporary file was left";
}

TEST_F(FilesTest, WriteWholeFileReadsRecordsAtAnyAddress) {
  for (size_t offset : {1, 2, 3}) {
    const auto buffer = Record("odd address", 11, offset);
    ASSERT_TRUE(WriteWholeFile(PathOf("odd.bin").c_str(), buffer.data() + offset));
    EXPECT_EQ(Read("odd.bin"), "odd address") << offset;
  }
}

TEST_F(FilesTest, WriteWholeFileWritesNothingForCountsOfZeroOrLess) {
  for (int count : {0, -1, -2147483647 - 1}) {
    Put("Tarnwick.exe", "old");
    const auto record = Record("ignored", count);
    ASSERT_TRUE(WriteWholeFile(PathOf("Tarnwick.exe").c_str(), record.data())) << count;
    EXPECT_EQ(Read("Tarnwick.exe"), "") << count;
  }
  const auto record = Record("", 0);
  ASSERT_TRUE(WriteWholeFile(PathOf("new.bin").c_str(), record.data()));
  EXPECT_TRUE(Exists("new.bin"));
}

TEST_F(FilesTest, WriteWholeFileWithAnEmptyPathTouchesNothing) {
  const auto record = Record("x", 1);
  EXPECT_FALSE(WriteWholeFile("", record.data()));
  EXPECT_FALSE(WriteWholeFile(nullptr, record.data()));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FilesTest, WriteWholeFileRefusesAndKeepsWhatCannotBeRewritten) {
  const auto record = Record("new", 3);

  Put("readonly.xp3", "old read-only");
  SetFileAttributesA(PathOf("readonly.xp3").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(WriteWholeFile(PathOf("readonly.xp3").c_str(), record.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Read("readonly.xp3"), "old read-only");
  EXPECT_TRUE(GetFileAttributesA(PathOf("readonly.xp3").c_str()) & FILE_ATTRIBUTE_READONLY);

  Put("held.exe", "old held");
  HANDLE held =
      CreateFileA(PathOf("held.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteWholeFile(PathOf("held.exe").c_str(), record.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(held);
  EXPECT_EQ(Read("held.exe"), "old held");

  CreateDirectoryA(PathOf("folder.xp3").c_str(), nullptr);
  EXPECT_FALSE(WriteWholeFile(PathOf("folder.xp3").c_str(), record.data()));
  EXPECT_TRUE(GetFileAttributesA(PathOf("folder.xp3").c_str()) & FILE_ATTRIBUTE_DIRECTORY);

  EXPECT_FALSE(WriteWholeFile(PathOf("missing\\patch.xp3").c_str(), record.data()));
  EXPECT_EQ(Entries().size(), 3u) << "a temporary file was left";
}

TEST_F(FilesTest, DeleteFileAtReportsWhetherItDeleted) {
  Put("patch.xp3", "x");
  EXPECT_TRUE(DeleteFileAt(PathOf("patch.xp3").c_str()));
  EXPECT_FALSE(Exists("patch.xp3"));
  EXPECT_FALSE(DeleteFileAt(PathOf("patch.xp3").c_str()));
  EXPECT_FALSE(DeleteFileAt(nullptr));

  Put("readonly.xp3", "kept");
  SetFileAttributesA(PathOf("readonly.xp3").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DeleteFileAt(PathOf("readonly.xp3").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Read("readonly.xp3"), "kept");
}

TEST(RunDirectory, IsTheExecutablesDirectoryAndTheCurrentOne) {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string expected(module);
  expected.resize(expected.rfind('\\'));
  SetCurrentDirectoryA("C:\\");
  InitialiseRuntime();
  AnsiText runDirectory = GetRunDirectory();
  ASSERT_NE(runDirectory, nullptr);
  EXPECT_EQ(std::string(runDirectory), expected);
  AnsiText again = GetRunDirectory();
  EXPECT_NE(again, runDirectory) << "each call makes a new copy";
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  EXPECT_EQ(std::string(current), expected);
  ReleaseText(runDirectory);
  ReleaseText(again);
}
}  // namespace
