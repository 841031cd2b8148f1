#include "platform/process/pure/command_line.h"

#include <stddef.h>

namespace {
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Paths compare as Windows compares names: letter case and the separator's form aside.
wchar_t Folded(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c - L'A' + L'a');
  return c == L'/' ? L'\\' : c;
}

size_t LengthOf(const wchar_t* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

// Whether the first `length` characters of `name` are the last ones of `path`'s first
// `pathLength`.
bool EndsWith(const wchar_t* path, size_t pathLength, const wchar_t* name, size_t length) {
  if (length == 0 || length > pathLength) return false;
  const wchar_t* tail = path + pathLength - length;
  for (size_t i = 0; i < length; ++i)
    if (Folded(name[i]) != Folded(tail[i])) return false;
  return true;
}

// The same, the name starting at one of the path's folders.
bool EndsPath(const wchar_t* name, size_t length, const wchar_t* path, size_t pathLength) {
  return EndsWith(path, pathLength, name, length) &&
         (length == pathLength || Folded(path[pathLength - length - 1]) == L'\\');
}

bool NamesProgram(const wchar_t* name, size_t length, const wchar_t* executablePath) {
  const size_t pathLength = LengthOf(executablePath);
  if (EndsPath(name, length, executablePath, pathLength)) return true;
  const wchar_t kExtension[] = L".exe";
  const size_t extensionLength = sizeof kExtension / sizeof kExtension[0] - 1;
  return pathLength > extensionLength &&
         EndsWith(executablePath, pathLength, kExtension, extensionLength) &&
         EndsPath(name, length, executablePath, pathLength - extensionLength);
}

const wchar_t* UnquotedNameEnd(const wchar_t* commandLine, const wchar_t* executablePath) {
  const wchar_t* firstBlank = nullptr;
  const wchar_t* longest = nullptr;
  for (const wchar_t* at = commandLine;; ++at) {
    if (*at && !IsBlank(*at)) continue;
    if (!firstBlank) firstBlank = at;
    if (NamesProgram(commandLine, static_cast<size_t>(at - commandLine), executablePath))
      longest = at;
    if (!*at) break;
  }
  return longest ? longest : firstBlank;
}

const wchar_t kAnswerWord[] = L"--answer";
const wchar_t kAnswerPipePrefix[] = L"\\\\.\\pipe\\patch-answer-";
constexpr size_t kAnswerWordLength = sizeof kAnswerWord / sizeof kAnswerWord[0] - 1;
constexpr size_t kAnswerPipePrefixLength =
    sizeof kAnswerPipePrefix / sizeof kAnswerPipePrefix[0] - 1;
constexpr unsigned long long kLargestProcessId = 0xFFFFFFFF;

bool SameChars(const wchar_t* text, const wchar_t* expected, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] != expected[i]) return false;
  return true;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsLowerHexDigit(wchar_t c) { return IsDigit(c) || (c >= L'a' && c <= L'f'); }

// The process id as AnswerPipeName writes it: decimal, without leading zeros, 32 bits. Returns
// where it ends, nullptr when it is not there.
const wchar_t* PastProcessId(const wchar_t* at) {
  const wchar_t* const start = at;
  unsigned long long id = 0;
  for (; IsDigit(*at); ++at) {
    id = id * 10 + static_cast<unsigned long long>(*at - L'0');
    if (id > kLargestProcessId) return nullptr;
  }
  if (at == start || (*start == L'0' && at - start > 1)) return nullptr;
  return at;
}

// Whether `name`, up to its terminator, is of AnswerPipeName's form. A mismatch stops the
// comparison at the latest at the terminator.
bool IsAnswerPipeName(const wchar_t* name) {
  if (!SameChars(name, kAnswerPipePrefix, kAnswerPipePrefixLength)) return false;
  const wchar_t* at = PastProcessId(name + kAnswerPipePrefixLength);
  if (!at || *at++ != L'-') return false;
  for (size_t i = 0; i < 2 * kAnswerPipeRandomSize; ++i, ++at)
    if (!IsLowerHexDigit(*at)) return false;
  return *at == 0;
}
}  // namespace

const wchar_t* ArgumentsAfterProgramName(const wchar_t* commandLine,
                                         const wchar_t* executablePath) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    // A quoted name ends at the next quote, blanks and all.
    for (++at; *at && *at != L'"'; ++at) {
    }
    if (*at) ++at;
  } else {
    at = UnquotedNameEnd(commandLine, executablePath);
  }
  while (IsBlank(*at)) ++at;
  return at;
}

WideText AnswerPipeName(unsigned long processId,
                        const unsigned char (&random)[kAnswerPipeRandomSize]) {
  WideText name(kAnswerPipePrefix);
  wchar_t digits[20];
  size_t count = 0;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + processId % 10);
    processId /= 10;
  } while (processId);
  while (count) name.Append(&digits[--count], 1);
  name.Append(L"-");
  const wchar_t kHex[] = L"0123456789abcdef";
  for (const unsigned char byte : random)
    name.Append(&kHex[byte >> 4], 1).Append(&kHex[byte & 15], 1);
  return name;
}

WideText WithAnswerPipe(const wchar_t* arguments, const wchar_t* pipeName) {
  WideText words(arguments);
  if (!words.empty()) words.Append(L" ");
  words.Append(kAnswerWord).Append(L" ").Append(pipeName);
  return words;
}

const wchar_t* AnswerPipeIn(const wchar_t* arguments, size_t& argumentsLength) {
  const size_t length = LengthOf(arguments);
  argumentsLength = length;
  // The name holds no blank: it starts past the last one, and the word ends at that blank.
  size_t nameStart = length;
  while (nameStart > 0 && arguments[nameStart - 1] != L' ') --nameStart;
  if (nameStart == 0) return nullptr;
  const wchar_t* const name = arguments + nameStart;
  const size_t wordEnd = nameStart - 1;
  if (!IsAnswerPipeName(name) || wordEnd < kAnswerWordLength ||
      !SameChars(arguments + wordEnd - kAnswerWordLength, kAnswerWord, kAnswerWordLength))
    return nullptr;
  const size_t wordStart = wordEnd - kAnswerWordLength;
  // Alone, or after the arguments and the one blank WithAnswerPipe puts between.
  if (wordStart > 0 && arguments[wordStart - 1] != L' ') return nullptr;
  argumentsLength = wordStart > 0 ? wordStart - 1 : 0;
  return name;
}
