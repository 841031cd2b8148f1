// Writing on a full disk (drive T:, a small tmpfs that tests/wine/with-full-disk maps) fails
// without harming the file that was there and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {
std::vector<unsigned char> Record(size_t size, unsigned char fill) {
  std::vector<unsigned char> record(8 + size, fill);
  const uint32_t count = static_cast<uint32_t>(size);
  const unsigned char header[8] = {1,
                                   0,
                                   0,
                                   0,
                                   static_cast<unsigned char>(count),
                                   static_cast<unsigned char>(count >> 8),
                                   static_cast<unsigned char>(count >> 16),
                                   static_cast<unsigned char>(count >> 24)};
  memcpy(record.data(), header, 8);
  return record;
}

std::string Read(const char* path) {
  HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(missing)";
  std::string content(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!content.empty())
    ReadFile(file, &content[0], static_cast<DWORD>(content.size()), &read, nullptr);
  CloseHandle(file);
  return content;
}

int EntriesOnT() {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA("T:\\*", &entry);
  int count = 0;
  if (find == INVALID_HANDLE_VALUE) return 0;
  do count += entry.cFileName[0] != '.';
  while (FindNextFileA(find, &entry));
  FindClose(find);
  return count;
}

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
