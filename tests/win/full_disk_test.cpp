// Writing on a full disk (drive T:, a small tmpfs that tests/wine/with-full-disk maps) fails
// without harming the file that was there and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/internal.h"
#include "tests/win/test_files.h"

namespace {
std::vector<unsigned char> Record(size_t size, char fill) {
  return MakeRecord(std::string(size, fill), static_cast<int>(size));
}

std::string Read(const wchar_t* path) { return ReadWholeFile(path); }

int EntriesOnT() { return static_cast<int>(DirectoryEntries(L"T:").size()); }

FileOutcome Write(const wchar_t* path, const std::vector<unsigned char>& record) {
  return WriteWholeFile(WideText(path), record.data());
}

TEST(WriteWholeFileOnAFullDisk, FailsAndKeepsTheOldFileWhole) {
  ASSERT_NE(GetFileAttributesW(L"T:\\"), INVALID_FILE_ATTRIBUTES) << "drive T: is not mapped";
  const auto old = Record(200 * 1024, 'o');
  ASSERT_FALSE(Write(L"T:\\Tarnwick.exe", old).failed());
  const std::string before = Read(L"T:\\Tarnwick.exe");
  ASSERT_EQ(before.size(), 200u * 1024);

  const auto large = Record(4 * 1024 * 1024, 'n');  // more than the disk holds
  EXPECT_EQ(Write(L"T:\\Tarnwick.exe", large).fault, FileFault::DiskFull);
  EXPECT_EQ(Read(L"T:\\Tarnwick.exe"), before) << "the old file was harmed";
  EXPECT_EQ(EntriesOnT(), 1) << "a temporary file was left";

  EXPECT_EQ(Write(L"T:\\patch.xp3", large).fault, FileFault::DiskFull);
  EXPECT_EQ(Read(L"T:\\patch.xp3"), "(missing)") << "a half-written new file was left";
  EXPECT_EQ(EntriesOnT(), 1);
}
}  // namespace
