// Writing on a full disk (drive T:, a small tmpfs that tests/wine/with-full-disk maps) fails
// without harming the file that was there and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/replacement/file_operations.h"
#include "tests/win/test_files.h"

namespace {

std::string Read(const wchar_t* path) { return ReadWholeFile(path); }

int EntriesOnT() { return static_cast<int>(DirectoryEntries(L"T:").size()); }

FileOutcome Write(const wchar_t* path, const std::string& bytes) {
  return WriteWholeFile(WideText(path), reinterpret_cast<const unsigned char*>(bytes.data()),
                        bytes.size());
}

TEST(WriteWholeFileOnAFullDisk, FailsAndKeepsTheOldFileWhole) {
  ASSERT_NE(GetFileAttributesW(L"T:\\"), INVALID_FILE_ATTRIBUTES) << "drive T: is not mapped";
  const std::string old(200 * 1024, 'o');
  ASSERT_FALSE(Write(L"T:\\Tarnwick.exe", old).failed());
  const std::string before = Read(L"T:\\Tarnwick.exe");
  ASSERT_EQ(before.size(), 200u * 1024);

  const std::string large(4 * 1024 * 1024, 'n');  // more than the disk holds
  EXPECT_EQ(Write(L"T:\\Tarnwick.exe", large).fault, FileFault::DiskFull);
  EXPECT_EQ(Read(L"T:\\Tarnwick.exe"), before) << "the old file was harmed";
  EXPECT_EQ(EntriesOnT(), 1) << "a temporary file was left";

  EXPECT_EQ(Write(L"T:\\patch.xp3", large).fault, FileFault::DiskFull);
  EXPECT_EQ(Read(L"T:\\patch.xp3"), "(missing)") << "a half-written new file was left";
  EXPECT_EQ(EntriesOnT(), 1);
}
}  // namespace
