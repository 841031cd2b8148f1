// Reading input files: only regular files, each within its limit, the same for every reader.
#include "base/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "checks/game_executable_check.h"
#include "input_file.h"
#include "release_file.h"
#include "xp3.h"

namespace {
namespace fs = std::filesystem;

// Gives each test an empty folder of its own, made before it and removed after it, so fixed names
// such as "file" or "pipe" cannot clash between tests or parallel runs.
class FileBytesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // create_directory returns false for a folder that already exists, which draws another number;
    // other errors throw, so an unusable temp folder ends the test instead of looping for ever.
    do {
      folder_ = fs::temp_directory_path() / ("file-bytes-test-" + std::to_string(random()));
    } while (!fs::create_directory(folder_));
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path Write(const char* name, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the bytes are written out before
    // the path is returned. A file already there is replaced, which lets a loop reuse one name.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }

  fs::path folder_;
};

// Each is refused as it is opened: a pipe without a writer would make a read wait for ever, a
// device such as /dev/zero would never end.
TEST_F(FileBytesTest, RefusesAnythingButAFileBeforeReadingIt) {
  const fs::path pipe = folder_ / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, folder_ / "link-to-pipe");
  fs::create_directory(folder_ / "folder");
  const struct {
    fs::path path;
    std::string fault;
  } cases[] = {
      {pipe, "is a pipe (FIFO), not a file"},
      {folder_ / "link-to-pipe", "is a pipe (FIFO), not a file"},
      {"/dev/zero", "is a device, not a file"},
      {"/dev/null", "is a device, not a file"},
      {folder_ / "folder", "is a folder, not a file"},
      {folder_ / "absent", "No such file or directory"},
  };
  for (const auto& c : cases) {
    ByteVector bytes;
    std::string fault;
    EXPECT_FALSE(ReadFileBytes(c.path, kPictureFileLimit, &bytes, &fault)) << c.path;
    EXPECT_EQ(fault, c.fault) << c.path;
    // The other three readers must give the same reason as ReadFileBytes, two of them behind
    // "cannot be read: ".
    EXPECT_EQ(CheckGameExecutable(c.path), "cannot be read: " + c.fault) << c.path;
    const xp3::FileSource archive(c.path);
    EXPECT_FALSE(archive.IsOpen()) << c.path;
    EXPECT_EQ(archive.Fault(), c.fault) << c.path;
    ReleaseSpec spec;
    const std::vector<ReleaseFileFault> faults = ReadReleaseFile(c.path, nullptr, &spec);
    // Fatal on a mismatch, because faults[0] is read next.
    ASSERT_EQ(faults.size(), 1u) << c.path;
    EXPECT_NE(faults[0].fault.find("cannot be read: " + c.fault), std::string::npos)
        << faults[0].fault;
  }
}

TEST_F(FileBytesTest, ReadsAFileUpToItsLimit) {
  // The limit is inclusive: 10 bytes pass with limits 10 and 11 and fail with 9. The last case is
  // one byte over and also pins the digit grouping in the message.
  const struct {
    std::string bytes;
    std::uint64_t limit;
    std::string fault;  // empty: read whole
  } cases[] = {
      {"", 0, ""},
      {"0123456789", 10, ""},
      {"0123456789", 11, ""},
      {"0123456789", 9, "is 10 bytes, over the limit of 9 bytes"},
      {std::string(200000, 'x'), 200000, ""},
      {std::string(1234567, 'x'), 1234566, "is 1,234,567 bytes, over the limit of 1,234,566 bytes"},
  };
  for (const auto& c : cases) {
    const fs::path path = Write("file", c.bytes);
    ByteVector bytes;
    std::string fault;
    EXPECT_EQ(ReadFileBytes(path, c.limit, &bytes, &fault), c.fault.empty()) << c.limit;
    EXPECT_EQ(fault, c.fault);
    if (c.fault.empty()) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    }
  }
}

// A file of /proc says it is empty and holds more: it is read, but never past the limit.
TEST_F(FileBytesTest, ReadsAFileThatHoldsMoreThanItsSizeOnlyToTheLimit) {
  ByteVector bytes;
  std::string fault;
  // The test rests on this stated size of 0: comparing it with the limit would let the file
  // through, so the 16-byte limit has to act while reading.
  ASSERT_EQ(fs::file_size("/proc/self/status"), 0u);
  EXPECT_FALSE(ReadFileBytes("/proc/self/status", 16, &bytes, &fault));
  EXPECT_EQ(fault, "holds more than its size says, over the limit of 16 bytes");
  EXPECT_TRUE(ReadFileBytes("/proc/self/status", kReleaseFileLimit, &bytes, &fault)) << fault;
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "Name:");
}

TEST_F(FileBytesTest, ReadsAtAnyOffsetAndNothingPastTheEnd) {
  InputFile file(Write("file", "0123456789"));
  ASSERT_TRUE(file.IsOpen()) << file.Fault();
  EXPECT_EQ(file.Size(), 10u);
  char out[8] = {};
  EXPECT_EQ(file.ReadAt(3, out, 4), 4u);
  EXPECT_EQ(std::string(out, 4), "3456");
  // Eight bytes asked for at offset 7 of 10 give the three that are left; at or past the end the
  // count is 0, and none of this counts as a failure.
  EXPECT_EQ(file.ReadAt(7, out, 8), 3u);
  EXPECT_EQ(std::string(out, 3), "789");
  EXPECT_EQ(file.ReadAt(10, out, 8), 0u);
  EXPECT_EQ(file.ReadAt(1000, out, 8), 0u);
  EXPECT_FALSE(file.Failed());
}
}  // namespace
