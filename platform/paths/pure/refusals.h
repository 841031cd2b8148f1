// What stands at a path, and the program's own refusals of a path, kept free of Windows calls so
// they can be tested natively. The refusals are in the system's codes so that they travel as its
// failures do: a link on the way (ERROR_STOPPED_ON_SYMLINK), a file or folder of the wrong kind
// (ERROR_DIRECTORY), a pipe or a device where a file or folder belongs (ERROR_BAD_FILE_TYPE), and
// an operation the player stopped (ERROR_CANCELLED).
#pragma once

constexpr unsigned long kLinkRefusal = 681;
constexpr unsigned long kWrongKindRefusal = 267;
constexpr unsigned long kNotAFileRefusal = 222;
constexpr unsigned long kCancelledRefusal = 1223;

// Whether a reparse point of this tag is what Windows makes of a Unix socket, pipe or device (the
// Linux subsystem's IO_REPARSE_TAG_AF_UNIX, _LX_FIFO, _LX_CHR, _LX_BLK) rather than a link.
constexpr bool IsPipeOrDeviceTag(unsigned long reparseTag) {
  return reparseTag >= 0x80000023 && reparseTag <= 0x80000026;
}

// What stands at the path an operation failed on.
// NotAFile: a pipe or a device.
enum class TargetState { Missing, File, ReadOnlyFile, Directory, NotAFile };
