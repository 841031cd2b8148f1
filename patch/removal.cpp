#include "patch/removal.h"

FileOutcome RemoveFileBesideProgram(const char* name) {
  FileOutcome deleted = DeleteFileBesideProgram(name);
  // A folder of that name is no file removed.
  if (deleted.failed() && !FileExistsBesideProgram(name) && !FolderExistsBesideProgram(name))
    deleted = {FileFault::None, Text()};
  return deleted;
}
