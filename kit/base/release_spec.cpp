/*
 * Derives from a release spec the ordered list of files to install and the name of the originals
 * folder.
 */
#include "base/release_spec.h"

std::vector<PayloadFile> InstalledFiles(const ReleaseSpec& spec) {
  std::vector<PayloadFile> files;
  if (spec.archive) files.push_back({*spec.archive, spec.archiveName, Removal::kDelete});
  files.insert(files.end(), spec.files.begin(), spec.files.end());
  if (spec.gameExecutable)
    files.push_back({*spec.gameExecutable, spec.gameExecutableName, Removal::kKeep});
  return files;
}

std::string OriginalsFolderOf(const ReleaseSpec& spec) {
  if (!spec.originalsFolder.empty()) return spec.originalsFolder;
  // Cuts the last four characters, the ".exe": "patch.exe" gives "patch.originals".
  return spec.output.substr(0, spec.output.size() - 4) + ".originals";
}
