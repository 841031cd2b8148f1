/*
 * Checks how a command line is taken apart at both ends: the program's name is skipped at the
 * front, and the words naming an answer pipe are recognised at the back. The pipe's name is made
 * from a process id and random bytes, WithAnswerPipe appends it to the arguments, and AnswerPipeIn
 * finds it again and reports how many characters stand before it. One test sends arguments through
 * both functions; another lists near misses, which must be refused with the arguments left whole.
 */
#include "platform/process/pure/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(ArgumentsAfterProgramName, SkipsTheNameQuotedOrNotAndTheBlanksAfterIt) {
  // The path has blanks, so an unquoted command line that begins with it cannot simply be cut at
  // the first blank. The path, or its end from the start of a folder name, is matched first,
  // whatever the letter case or slashes and with or without ".exe". "y Game\Patch.exe" begins
  // inside a folder name, so there the name is just "y" and the rest counts as arguments.
  const wchar_t kProgram[] = L"C:\\Program Files\\My Game\\Patch.exe";
  const struct {
    const wchar_t *commandLine, *arguments;
  } cases[] = {
      {L"\"C:\\Program Files\\游戏\\Patch.exe\" --elevated install archive",
       L"--elevated install archive"},
      {L"C:\\Games\\Patch.exe --elevated remove archive", L"--elevated remove archive"},
      {L"Patch.exe \t --elevated", L"--elevated"},
      {L"\"C:\\Program Files\\Patch.exe\"", L""},
      {L"Patch.exe", L""},
      {L"\"unterminated", L""},
      {L"", L""},
      // Started by another program through an unquoted path with blanks.
      {L"C:\\Program Files\\My Game\\Patch.exe", L""},
      {L"C:\\Program Files\\My Game\\Patch.exe --elevated remove archive",
       L"--elevated remove archive"},
      {L"c:/program files/my game/PATCH.EXE", L""},
      {L"C:\\Program Files\\My Game\\Patch --elevated", L"--elevated"},
      {L"My Game\\Patch.exe", L""},
      // Only the program's own path, ending at one of its folders, counts as its name.
      {L"C:\\Program Files\\Other Game\\Patch.exe", L"Files\\Other Game\\Patch.exe"},
      {L"Game\\Patch.exe now", L"now"},
      {L"y Game\\Patch.exe", L"Game\\Patch.exe"},
      {L"C:\\Program Files\\My Game\\Patch.exes", L"Files\\My Game\\Patch.exes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(ArgumentsAfterProgramName(c.commandLine, kProgram)), c.arguments)
        << testing::PrintToString(std::wstring(c.commandLine));
}
}  // namespace

namespace {
// The well-formed name that most refused names below differ from in a single part.
const wchar_t kPipe[] = L"\\\\.\\pipe\\patch-answer-4242-00112233445566778899aabbccddeeff";

TEST(AnswerPipeName, WritesTheProcessIdAndTheRandomBytesInLowerCaseHex) {
  // Each of these bytes is below 16, so a missing leading zero would shorten the name: 10 must
  // come out as "0a".
  const unsigned char counting[kAnswerPipeRandomSize] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                         8, 9, 10, 11, 12, 13, 14, 15};
  // 0x90 and 0x0A show swapped hex digits, and 0xFE, 0xAB, 0xCD and 0xEF show upper-case ones.
  // They go with 4294967295, the largest 32-bit process id.
  const unsigned char high[kAnswerPipeRandomSize] = {0xFF, 0xFE, 0xAB, 0xCD, 0xEF, 0x10,
                                                     0x90, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF};
  const struct {
    unsigned long processId;
    const unsigned char* random;
    const wchar_t* name;
  } cases[] = {
      {1234, counting, L"\\\\.\\pipe\\patch-answer-1234-000102030405060708090a0b0c0d0e0f"},
      {0, counting, L"\\\\.\\pipe\\patch-answer-0-000102030405060708090a0b0c0d0e0f"},
      {4294967295ul, high,
       L"\\\\.\\pipe\\patch-answer-4294967295-fffeabcdef10900affffffffffffffff"},
  };
  for (const auto& c : cases) {
    unsigned char random[kAnswerPipeRandomSize];
    for (size_t i = 0; i < kAnswerPipeRandomSize; ++i) random[i] = c.random[i];
    EXPECT_EQ(std::wstring(AnswerPipeName(c.processId, random).c_str()), c.name);
  }
}

// The arguments must come back exactly, even where they could be mistaken for the added words: a
// lone "--answer", trailing blanks, or nothing at all.
TEST(AnswerPipeIn, TakesOffExactlyTheWordsWithAnswerPipeAdds) {
  const std::wstring pipe = kPipe;
  const wchar_t* const argumentsCases[] = {L"--elevated install archive game-executable",
                                           L"--elevated remove archive",
                                           L"安装 完成",
                                           L"two  ",
                                           L"--answer",
                                           L""};
  for (const wchar_t* arguments : argumentsCases) {
    const WideText words = WithAnswerPipe(arguments, kPipe);
    // Receives the length of the arguments before the added words. For "two  " it must be 5, as
    // the two blanks belong to the arguments and not to the separator.
    size_t kept = 0;
    const wchar_t* name = AnswerPipeIn(words.c_str(), kept);
    ASSERT_NE(name, nullptr) << testing::PrintToString(std::wstring(words.c_str()));
    EXPECT_EQ(std::wstring(name), pipe);
    EXPECT_EQ(std::wstring(words.c_str(), kept), arguments);
  }
}

TEST(AnswerPipeIn, AcceptsTheTrailingWordsInExactlyTheirFormAndLeavesAnythingElse) {
  const std::wstring pipe = kPipe;
  // Exactly one blank separates the words from what precedes them, and it goes with them: "x
  // --answer ..." keeps "x ". The process id is decimal without leading zeros and fits 32 bits, so
  // 0 and 4294967295 pass while 04242 and 4294967296 do not.
  const struct {
    std::wstring arguments;
    bool accepted;
    std::wstring kept;  // the arguments without the words, when accepted
  } cases[] = {
      {L"--elevated install archive --answer " + pipe, true, L"--elevated install archive"},
      {L"--answer " + pipe, true, L""},
      {L"x  --answer " + pipe, true, L"x "},
      {L"--answer \\\\.\\pipe\\patch-answer-1-0123456789abcdef0123456789abcdef", true, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-0-0123456789abcdef0123456789abcdef", true, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-4294967295-0123456789abcdef0123456789abcdef", true,
       L""},
      // Only the last words name the pipe: earlier ones stay for the logic to refuse.
      {L"--answer " + pipe + L" --answer " + pipe, true, L"--answer " + pipe},
      // Anything else is left as it is.
      {L"--elevated install archive", false, L""},
      {L"", false, L""},
      {pipe, false, L""},
      {L" " + pipe, false, L""},
      {L"--answer", false, L""},
      {L"--answer ", false, L""},
      {L"--answer " + pipe + L" ", false, L""},
      {L"--answer " + pipe + L" more", false, L""},
      {L"--answer  " + pipe, false, L""},
      {L"--Answer " + pipe, false, L""},
      {L"-answer " + pipe, false, L""},
      {L"x--answer " + pipe, false, L""},
      {L"x\t--answer " + pipe, false, L""},
      {L"--answer\t" + pipe, false, L""},
      {L"--answer " + pipe + L"\\more", false, L""},
      {L"--answer " + pipe + L"0", false, L""},
      // The name: the local pipe root, the prefix, the process id, 32 lower-case hex digits.
      {L"--answer \\\\server\\pipe\\patch-answer-4242-00112233445566778899aabbccddeeff", false,
       L""},
      {L"--answer \\\\?\\pipe\\patch-answer-4242-00112233445566778899aabbccddeeff", false, L""},
      {L"--answer \\\\.\\PIPE\\patch-answer-4242-00112233445566778899aabbccddeeff", false, L""},
      {L"--answer \\\\.\\pipe\\other-answer-4242-00112233445566778899aabbccddeeff", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer--00112233445566778899aabbccddeeff", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-04242-00112233445566778899aabbccddeeff", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-4294967296-00112233445566778899aabbccddeeff", false,
       L""},
      {L"--answer \\\\.\\pipe\\patch-answer-99999999999-00112233445566778899aabbccddeeff", false,
       L""},
      {L"--answer \\\\.\\pipe\\patch-answer-42x2-00112233445566778899aabbccddeeff", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-4242_00112233445566778899aabbccddeeff", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-4242-00112233445566778899aabbccddeef", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-4242-00112233445566778899aabbccddeeff0", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-4242-00112233445566778899AABBCCDDEEFF", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-4242-00112233445566778899aabbccddeefg", false, L""},
      {L"--answer \\\\.\\pipe\\patch-answer-4242", false, L""},
  };
  for (const auto& c : cases) {
    // A value that is no case's length, so a refusal that leaves `kept` unset is noticed.
    size_t kept = 12345;
    const wchar_t* name = AnswerPipeIn(c.arguments.c_str(), kept);
    const std::string shown = testing::PrintToString(c.arguments);
    // On refusal `kept` is the full length, so a caller that takes the first `kept` characters
    // still gets all the arguments, malformed words included.
    if (!c.accepted) {
      EXPECT_EQ(name, nullptr) << shown;
      EXPECT_EQ(kept, c.arguments.size()) << shown;
      continue;
    }
    // A null name would make the pointer subtraction below meaningless, so the test stops here.
    ASSERT_NE(name, nullptr) << shown;
    // The name is the last word, in place.
    EXPECT_EQ(static_cast<size_t>(name - c.arguments.c_str()), c.arguments.rfind(L' ') + 1)
        << shown;
    EXPECT_EQ(c.arguments.substr(0, kept), c.kept) << shown;
  }
}
}  // namespace
