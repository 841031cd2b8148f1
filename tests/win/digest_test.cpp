// The SHA-256 of files beside the program under Wine, read at once or worked out ahead.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/paths/program_folder.h"
#include "platform/platform.h"
#include "platform/text/utf16.h"
#include "tests/win/test_files.h"

namespace {
// Published SHA-256 test vectors: "abc", and a million times "a" (many pieces of a read).
const char kAbc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char kMillionA[] = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

// Each test has one file beside the executable, where the functions under test look. Its name
// holds the process id and the test's name, so parallel runs do not meet and a digest prepared in
// one test cannot answer for another.
class DigestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EstablishProgramFolder();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    name_ = "digest-" + std::to_string(GetCurrentProcessId()) + "-" + test + ".exe";
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    path_ = module;
    path_.resize(path_.rfind(L'\\') + 1);
    path_ += Widen(name_.c_str()).c_str();
  }
  void TearDown() override {
    // The path may hold a file, a folder or nothing, depending on the test and where it stopped.
    // The call that does not fit simply fails.
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(path_.c_str());
  }

  void Put(const std::string& content) {
    // CREATE_ALWAYS empties a file that is already there, so putting "abc" over a million bytes
    // leaves three.
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
  }

  // The digest, or what stood in its way.
  std::string Digest() {
    unsigned char digest[kFileDigestSize];
    // The buffer is turned into text only after Done. The other results become words, so one
    // comparison covers both the outcome and the digest.
    switch (FileDigestBesideProgram(name_.c_str(), digest)) {
      case DigestResult::Done:
        return Hex(digest);
      case DigestResult::Absent:
        return "absent";
      case DigestResult::Unreadable:
        return "unreadable";
    }
    return "?";
  }

  std::string name_;
  std::wstring path_;
};

TEST_F(DigestTest, IsTheSha256OfTheWholeFile) {
  const struct {
    std::string content, digest;
  } cases[] = {{"abc", kAbc}, {std::string(1000000, 'a'), kMillionA}};
  for (const auto& c : cases) {
    Put(c.content);
    EXPECT_EQ(Digest(), c.digest) << c.content.size() << " bytes";
  }
}

TEST_F(DigestTest, TellsAnAbsentFileAndAFolderOfThatNameFromAFileItCannotRead) {
  EXPECT_EQ(Digest(), "absent");
  ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
  EXPECT_EQ(Digest(), "absent") << "a folder of that name";
  RemoveDirectoryW(path_.c_str());
  Put("abc");
  // A program that lets no other read it.
  HANDLE held = CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Digest(), "unreadable");
  CloseHandle(held);
  // With the hold gone the same file is read, so the earlier refusal came from the hold and was
  // not remembered.
  EXPECT_EQ(Digest(), kAbc);
}

TEST_F(DigestTest, WorkedOutAheadIsTakenWhileTheFileIsTheOneItRead) {
  Put("abc");
  PrepareFileDigestBesideProgram(name_.c_str());
  EXPECT_EQ(Digest(), kAbc);
  // Reading it now would fail: the answer can only come from the work done ahead.
  HANDLE held = CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The second request for the same prepared digest, which shows that taking it once does not use
  // it up.
  EXPECT_EQ(Digest(), kAbc);
  CloseHandle(held);
}

TEST_F(DigestTest, WorkedOutAheadIsRedoneOnceTheFileChanged) {
  const auto later = [](HANDLE file) {
    FILETIME written;
    GetFileTime(file, nullptr, nullptr, &written);
    // The time comes in two 32-bit halves. Adding through the 64-bit view carries from the low
    // half into the high one.
    ULARGE_INTEGER time = {{written.dwLowDateTime, written.dwHighDateTime}};
    time.QuadPart += 10000000;  // a second
    written = {time.LowPart, time.HighPart};
    SetFileTime(file, nullptr, nullptr, &written);
  };
  const struct {
    const char* what;
    std::string content;
    // "abc" and "abd" are both three bytes, so only the time can give the change away. It is set
    // by hand because two writes in quick succession may leave the same time.
    bool laterTime;  // set a later last-write time than writing left
    std::string digest;
  } cases[] = {
      {"another size", std::string(1000000, 'a'), false, kMillionA},
      {"the same size, written later", "abd", true,
       "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9"},
  };
  for (const auto& c : cases) {
    Put("abc");
    PrepareFileDigestBesideProgram(name_.c_str());
    // Makes sure an answer for the old content has been given before the file changes. Otherwise
    // the new digest would prove nothing about redoing it.
    ASSERT_EQ(Digest(), kAbc) << "the work done ahead";
    Put(c.content);
    if (c.laterTime) {
      HANDLE file =
          CreateFileW(path_.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      later(file);
      CloseHandle(file);
    }
    EXPECT_EQ(Digest(), c.digest) << c.what;
  }
}

TEST_F(DigestTest, WorkedOutAheadForOneNameIsNotTakenForAnother) {
  Put("abc");
  PrepareFileDigestBesideProgram(name_.c_str());
  // No file has this name, though it begins with the prepared one. Absent therefore shows that the
  // prepared digest was not handed out for it, and the check after it that the digest still serves
  // its own name.
  const std::string other = name_ + ".other";
  unsigned char digest[kFileDigestSize];
  EXPECT_EQ(FileDigestBesideProgram(other.c_str(), digest), DigestResult::Absent);
  EXPECT_EQ(Digest(), kAbc);
}
}  // namespace
