// The command line as any other program may pass it: the arguments always start inside it, past
// the program's name, the answer pipe's words come off only in their one form, and only the
// elevated run's own words are taken.
#include "platform/process/pure/command_line.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "patch/elevation.h"
#include "tests/host/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first line is the program's path, the rest its command line, each byte a character.
  const uint8_t* split = static_cast<const uint8_t*>(memchr(data, '\n', size));
  const size_t pathLength = split ? static_cast<size_t>(split - data) : 0;
  std::wstring path, commandLine;
  for (size_t i = 0; i < pathLength; ++i) path += static_cast<wchar_t>(data[i] ? data[i] : 1);
  for (size_t i = split ? pathLength + 1 : 0; i < size; ++i)
    commandLine += static_cast<wchar_t>(data[i] ? data[i] : 1);
  const wchar_t* arguments = ArgumentsAfterProgramName(commandLine.c_str(), path.c_str());
  if (arguments < commandLine.c_str() || arguments > commandLine.c_str() + commandLine.size())
    abort();
  // The answer pipe's words: taken off only when the arguments are exactly what WithAnswerPipe
  // makes of what is left.
  size_t kept = 0;
  const std::wstring words = arguments;
  const wchar_t* pipeName = AnswerPipeIn(words.c_str(), kept);
  if (kept > words.size()) abort();
  if (pipeName) {
    const std::wstring left = words.substr(0, kept);
    if (pipeName < words.c_str() || pipeName > words.c_str() + words.size() ||
        std::wstring(WithAnswerPipe(left.c_str(), pipeName).c_str()) != words)
      abort();
  } else if (kept != words.size()) {
    abort();
  }

  static const bool loaded = [] {
    ResetFake();
    return true;
  }();
  (void)loaded;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ElevatedRequest request;
  if (ParseArguments(text.c_str(), request) && strcmp(ArgumentsOf(request).c_str(), text.c_str()))
    abort();
  return 0;
}
