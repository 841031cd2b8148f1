#include "platform/failures/pure/system_errors.h"

#include <gtest/gtest.h>

namespace {
TEST(FileFaultOf, GroupsTheSystemsErrorCodesByRemedy) {
  const struct {
    unsigned long error;
    FileFault fault;
  } cases[] = {
      {32, FileFault::InUse},  // sharing violation
      {33, FileFault::InUse},  // lock violation
      {5, FileFault::DeniedOrReadOnly},
      {19, FileFault::DeniedOrReadOnly},  // write-protected medium
      {39, FileFault::DiskFull},
      {112, FileFault::DiskFull},
      {2, FileFault::Other},  // file not found
      {3, FileFault::Other},  // path not found
      {0, FileFault::Other},
      {681, FileFault::Link},        // stopped on a link
      {267, FileFault::WrongKind},   // a file where a directory belongs
      {222, FileFault::NotAFile},    // a pipe or a device where a file belongs
      {1223, FileFault::Cancelled},  // the player stopped the work
      {1392, FileFault::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFaultOf(c.error), c.fault) << c.error;
}
}  // namespace

namespace {
TEST(FileFaultOf, TellsAProtectedFolderFromAReadOnlyFileByWhatStandsThere) {
  const struct {
    unsigned long error;
    TargetState target;
    FileFault fault;
  } cases[] = {
      {5, TargetState::File, FileFault::Protected},     // a writable file an administrator owns
      {5, TargetState::Missing, FileFault::Protected},  // no file yet, in a folder one owns
      {5, TargetState::ReadOnlyFile, FileFault::DeniedOrReadOnly},
      {5, TargetState::Directory, FileFault::DeniedOrReadOnly},
      {32, TargetState::File, FileFault::InUse},
      {112, TargetState::Missing, FileFault::DiskFull},
      {225, TargetState::File, FileFault::Blocked},
      // A link is never a protected folder, whatever stands behind it.
      {681, TargetState::File, FileFault::Link},
      {681, TargetState::Missing, FileFault::Link},
      {267, TargetState::Directory, FileFault::WrongKind},
      // Access denied on a pipe or a device is no protected folder's: it is no file.
      {5, TargetState::NotAFile, FileFault::NotAFile},
      {3, TargetState::NotAFile, FileFault::NotAFile},
      {1223, TargetState::NotAFile, FileFault::Cancelled},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileFaultOf(c.error, c.target), c.fault)
        << c.error << " on " << static_cast<int>(c.target);
}
}  // namespace

namespace {
// Windows shows the Linux subsystem's sockets, pipes and devices as reparse points of their own
// tags: they are no links.
TEST(IsPipeOrDeviceTag, TellsTheLinuxSubsystemsItemsFromLinks) {
  const struct {
    unsigned long tag;
    bool pipeOrDevice;
  } cases[] = {
      {0x80000023, true},   // IO_REPARSE_TAG_AF_UNIX
      {0x80000024, true},   // IO_REPARSE_TAG_LX_FIFO
      {0x80000025, true},   // IO_REPARSE_TAG_LX_CHR
      {0x80000026, true},   // IO_REPARSE_TAG_LX_BLK
      {0xA000000C, false},  // IO_REPARSE_TAG_SYMLINK
      {0xA0000003, false},  // IO_REPARSE_TAG_MOUNT_POINT (a junction)
      {0xA000001D, false},  // IO_REPARSE_TAG_LX_SYMLINK
      {0x80000022, false}, {0x80000027, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPipeOrDeviceTag(c.tag), c.pipeOrDevice) << c.tag;
}
}  // namespace
