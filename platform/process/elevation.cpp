// The program started again as administrator: ShellExecuteExW with the "runas" verb, which makes
// Windows ask the user first, and a wait for it to end. The elevated run sends its answer back
// through a named pipe that this run makes under a name nobody can guess, and takes from that run
// alone. The shell is loaded only then.
#include "platform/process/elevation.h"

#include <string.h>
#include <windows.h>
// After windows.h, which they need.
#include <ntsecapi.h>
#include <shellapi.h>

#include <utility>

#include "platform/handles/owned_handle.h"
#include "platform/libraries/dll_search.h"
#include "platform/paths/program_folder.h"
#include "platform/process/pure/command_line.h"
#include "platform/text/utf16.h"

namespace {
// An answer is a character a file: anything longer is no answer of the program's.
constexpr DWORD kAnswerLimit = 16 * 1024;
// While a stranger holds the pipe's one instance, the elevated run waits for the starting run to
// turn it away: this many times, this long each.
constexpr int kBusyPipeTries = 5;
constexpr DWORD kBusyPipeWaitMilliseconds = 1000;

bool RandomBytes(unsigned char (&bytes)[kAnswerPipeRandomSize]) {
  // RtlGenRandom, by its exported name.
  static const auto generate =
      SYSTEM_FUNCTION(LoadSystemLibrary(L"advapi32.dll"), SystemFunction036);
  return generate && generate(bytes, sizeof bytes);
}

// The arguments past the program's name, the pipe's words included.
const wchar_t* ArgumentsOnCommandLine() {
  return ArgumentsAfterProgramName(GetCommandLineW(), ExecutablePath().c_str());
}

// The starting run's end of the answer's pipe: inbound, one instance, local clients only, made by
// this run alone (a name already taken fails, so nobody can wait there in its place), and
// overlapped, so that the wait for a client goes on beside the wait for the run.
class AnswerPipe {
 public:
  AnswerPipe() = default;
  AnswerPipe(const AnswerPipe&) = delete;
  AnswerPipe& operator=(const AnswerPipe&) = delete;
  ~AnswerPipe() { StopWaiting(); }

  // Makes the pipe under a new name and waits for a client. False when it cannot.
  bool Open() {
    unsigned char random[kAnswerPipeRandomSize];
    if (!RandomBytes(random)) return false;
    name_ = AnswerPipeName(GetCurrentProcessId(), random);
    pipe_.Reset(CreateNamedPipeW(
        name_.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        kAnswerLimit, 0, nullptr));
    ioDone_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    overlapped_.hEvent = ioDone_.get();
    return pipe_.IsValid() && ioDone_.IsValid() && WaitForClient();
  }
  const WideText& name() const { return name_; }

  // What `process` sends once it connects; any other client is turned away. Empty when the
  // process ended without an answer, or sent more than an answer can be.
  Text AnswerOf(HANDLE process) {
    const DWORD processId = GetProcessId(process);
    const HANDLE events[] = {ioDone_.get(), process};
    // A client connects before it can end, so a connection is seen before the process's end.
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0) {
      waiting_ = false;
      ULONG client = 0;
      const bool fromProcess =
          GetNamedPipeClientProcessId(pipe_.get(), &client) && processId && client == processId;
      Text answer = fromProcess ? Read() : Text();
      // Also ends a write the reading left unfinished, which would keep the run from ending.
      DisconnectNamedPipe(pipe_.get());
      if (fromProcess || !WaitForClient()) return answer;
    }
    return Text();
  }

 private:
  bool WaitForClient() {
    ResetEvent(ioDone_.get());
    if (ConnectNamedPipe(pipe_.get(), &overlapped_)) return SetEvent(ioDone_.get()) != FALSE;
    switch (GetLastError()) {
      case ERROR_IO_PENDING:
        waiting_ = true;
        return true;
      case ERROR_PIPE_CONNECTED:  // between the pipe's making and the wait
        return SetEvent(ioDone_.get()) != FALSE;
      default:
        return false;
    }
  }

  // Everything the client writes until it closes its end, within the limit. A read that fails
  // otherwise leaves no answer, rather than part of one.
  Text Read() {
    Text answer;
    char chunk[4096];
    for (;;) {
      DWORD got = 0;
      const bool read = (ReadFile(pipe_.get(), chunk, sizeof chunk, nullptr, &overlapped_) ||
                         GetLastError() == ERROR_IO_PENDING) &&
                        GetOverlappedResult(pipe_.get(), &overlapped_, &got, TRUE);
      if (!read) return GetLastError() == ERROR_BROKEN_PIPE ? std::move(answer) : Text();
      if (answer.length() + got > kAnswerLimit) return Text();
      answer.Append(chunk, got);
    }
  }

  // A wait for a client still going on ends before the pipe and its OVERLAPPED go.
  void StopWaiting() {
    if (!waiting_) return;
    CancelIo(pipe_.get());
    DWORD ignored = 0;
    GetOverlappedResult(pipe_.get(), &overlapped_, &ignored, TRUE);
    waiting_ = false;
  }

  WideText name_;
  OwnedHandle pipe_;
  OwnedHandle ioDone_;  // the end of the wait for a client, or of a read
  OVERLAPPED overlapped_ = {};
  bool waiting_ = false;
};
}  // namespace

Text ProgramArguments() {
  const wchar_t* arguments = ArgumentsOnCommandLine();
  size_t length = 0;
  AnswerPipeIn(arguments, length);
  return Narrow(arguments, length);
}

ElevatedRun RunAsAdministratorListening(const char* arguments,
                                        void (*pipeReady)(const wchar_t* pipeName)) {
  static const auto shellExecuteEx =
      SYSTEM_FUNCTION(LoadSystemLibrary(L"shell32.dll"), ShellExecuteExW);
  if (!shellExecuteEx) return {false, 0, Text()};
  // A run that could not tell how it went is not started at all.
  AnswerPipe pipe;
  if (!pipe.Open()) return {false, 0, Text()};
  if (pipeReady) pipeReady(pipe.name().c_str());
  const WideText program = ExecutablePath();
  const WideText parameters = WithAnswerPipe(Widen(arguments).c_str(), pipe.name().c_str());
  SHELLEXECUTEINFOW run = {};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  run.lpVerb = L"runas";
  run.lpFile = program.c_str();
  run.lpParameters = parameters.c_str();
  run.nShow = SW_HIDE;
  // Declined by the user (ERROR_CANCELLED) or not started at all.
  if (!shellExecuteEx(&run) || !run.hProcess) return {false, 0, Text()};
  const OwnedHandle process(run.hProcess);
  Text answer = pipe.AnswerOf(process.get());
  WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  const bool ended = GetExitCodeProcess(process.get(), &exitCode) != FALSE;
  return {ended, exitCode, std::move(answer)};
}

ElevatedRun RunAsAdministrator(const char* arguments) {
  return RunAsAdministratorListening(arguments, nullptr);
}

void AnswerElevatedRequest(const char* answer) {
  static bool answered = false;
  size_t argumentsLength = 0;
  const wchar_t* pipeName = AnswerPipeIn(ArgumentsOnCommandLine(), argumentsLength);
  if (answered || !pipeName) return;
  answered = true;
  // Identification only: the pipe's server may learn who wrote, never act as this run.
  OwnedHandle pipe;
  for (int tries = 0; tries < kBusyPipeTries; ++tries) {
    pipe.Reset(CreateFileW(pipeName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (pipe.IsValid() || GetLastError() != ERROR_PIPE_BUSY) break;
    WaitNamedPipeW(pipeName, kBusyPipeWaitMilliseconds);
  }
  for (size_t left = pipe.IsValid() ? strlen(answer) : 0; left > 0;) {
    DWORD written = 0;
    if (!WriteFile(pipe.get(), answer, static_cast<DWORD>(left), &written, nullptr) || !written)
      return;
    answer += written;
    left -= written;
  }
}

void EndProcess(unsigned long exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }
