// Writing on a full disk (drive T:, a small tmpfs that tests/wine/with-full-disk maps) fails
// without harming the file that was there and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/win/test_files.h"

namespace {
std::vector<unsigned char> Record(size_t size, char fill) {
  return MakeRecord(std::string(size, fill), static_cast<int>(size));
}

std::string Read(const char* path) { return ReadWholeFile(path); }

int EntriesOnT() { return static_cast<int>(DirectoryEntries("T:").size()); }

TEST(WriteWholeFileOnAFullDisk, FailsAndKeepsTheOldFileWhole) {
  ASSERT_NE(GetFileAttributesA("T:\\"), INVALID_FILE_ATTRIBUTES) << "drive T: is not mapped";
  const auto old = Record(200 * 1024, 'o');
  ASSERT_TRUE(WriteWholeFile("T:\\Tarnwick.exe", old.data()));
  const std::string before = Read("T:\\Tarnwick.exe");
  ASSERT_EQ(before.size(), 200u * 1024);

  const auto large = Record(4 * 1024 * 1024, 'n');  // more than the disk holds
  EXPECT_FALSE(WriteWholeFile("T:\\Tarnwick.exe", large.data()));
  const DWORD failure = GetLastError();
  EXPECT_TRUE(failure == ERROR_DISK_FULL || failure == ERROR_HANDLE_DISK_FULL) << failure;
  EXPECT_EQ(Read("T:\\Tarnwick.exe"), before) << "the old file was harmed";
  EXPECT_EQ(EntriesOnT(), 1) << "a temporary file was left";

  EXPECT_FALSE(WriteWholeFile("T:\\patch.xp3", large.data()));
  EXPECT_EQ(Read("T:\\patch.xp3"), "(missing)") << "a half-written new file was left";
  EXPECT_EQ(EntriesOnT(), 1);
}
}  // namespace
