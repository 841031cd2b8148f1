#include "patch/removal.h"

FileOutcome RemoveFileBesideProgram(const char* name) {
  FileOutcome deleted = DeleteFileBesideProgram(name);
  if (deleted.failed() && !FileExistsBesideProgram(name)) deleted = {FileFault::None, Text()};
  return deleted;
}
