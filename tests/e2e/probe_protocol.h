// What the driver and the probe inside the app agree on. The probe appends one line per event or
// answer to the file named by an environment variable the app inherits from the driver:
//   shown class=CLASS main-visible=0|1 main-enabled=0|1 boxes-visible=N
//   reply N key=value ...
//   pressed id=N enabled=0|1 cancel-shown=0|1
//                         (the main window is handed a WM_COMMAND from control N; whether that
//                         control is enabled and the work's 取消 button in sight then)
//   command id=N          (the main window's WM_COMMAND from control N has returned)
//   first-write us=N      (the first file opened for writing, N µs after the main window was
//                         handed a button's WM_COMMAND)
#pragma once

#define E2E_PROBE_FILE_VARIABLE "E2E_PROBE_FILE"
// Names a file that says what the probe plays around the app's own file operations, read at each:
//   refuses NAME   security software: reading NAME back after writing it fails with
//                  ERROR_VIRUS_INFECTED
//   removes NAME   security software: NAME is deleted as it is read back, as a quarantine does
//   protects       a folder only an administrator may change: every write and deletion is refused
//                  with ERROR_ACCESS_DENIED (the app's elevated run, which has no probe, is not)
//   ends-before NAME
//                  the process ends, as at a crash or a power cut, just before the first change
//                  the app makes to NAME (a file opened for writing, moved there, deleted; a
//                  folder made or removed), with E2E_ENDED_EXIT_CODE
//   slow           a slow disk: each write the app makes takes as long as it would at
//                  E2E_SLOW_DISK_MIB_PER_SECOND
// Empty: the files are let be.
#define E2E_SURROUNDINGS_VARIABLE "E2E_SURROUNDINGS_FILE"
#define E2E_ERROR_VIRUS_INFECTED 225
#define E2E_ENDED_EXIT_CODE 0xE2E
#define E2E_SLOW_DISK_MIB_PER_SECOND 50
// Sent to a window of the app: wParam is the query's number; the probe describes that window.
#define E2E_PROBE_DESCRIBE_MESSAGE "E2EProbeDescribe"
// Sent to the app's main window: wParam is a display scale in dots per inch. The probe hands the
// window the WM_DPICHANGED that Windows sends when the window moves to a monitor of that scale,
// suggesting the window's present top-left corner and its 500 × 375 scaled.
#define E2E_PROBE_DPI_MESSAGE "E2EProbeDpiChange"
// The probe's WH_CALLWNDPROC and WH_CALLWNDPROCRET procedures, exported undecorated.
#define E2E_PROBE_HOOK_NAME "ProbeHook"
#define E2E_PROBE_RETURN_HOOK_NAME "ProbeReturnHook"
