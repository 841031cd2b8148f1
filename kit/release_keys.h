// The keys of a release file, spelled once: the reader takes these and refuses others, and the
// record of a release writes them.
#pragma once

#include <string>
#include <vector>

namespace release_key {
// The record holds an absolute path here, or null for a release that carries no archive. Faults
// found in the archive begin with the same word.
inline constexpr char kArchive[] = "archive";
inline constexpr char kArchiveName[] = "archive_name";
inline constexpr char kGameExecutable[] = "game_executable";
inline constexpr char kGameExecutableName[] = "game_executable_name";
inline constexpr char kMarker[] = "marker";
inline constexpr char kTitle[] = "title";
inline constexpr char kMissingFolderText[] = "missing_folder_text";
inline constexpr char kNoticeText[] = "notice_text";
inline constexpr char kNoticeCaption[] = "notice_caption";
inline constexpr char kForum[] = "forum";
inline constexpr char kPicture[] = "picture";
inline constexpr char kIcon[] = "icon";
inline constexpr char kVersion[] = "version";
inline constexpr char kOutput[] = "output";
// RecordOf writes neither this key nor the three within it, so a record does not tell how its
// release was signed.
inline constexpr char kSigning[] = "signing";
// Goes into the record only when the release has at least one edition; an empty list is left out.
inline constexpr char kEditions[] = "editions";
// RecordOf does not write this one. Where originals are kept it writes "originals_folder" instead.
inline constexpr char kKeepOriginals[] = "keep_originals";
inline constexpr char kOriginalsFolder[] = "originals_folder";
// Faults count the entries from one: the second file's source is named "files[2].source".
inline constexpr char kFiles[] = "files";
// Within "version".
inline constexpr char kCompany[] = "company";
inline constexpr char kProduct[] = "product";
inline constexpr char kDescription[] = "description";
inline constexpr char kCopyright[] = "copyright";
// Spelled like kVersion but one level down, hence the dotted "version.version" in faults. The
// record gives it as four numbers joined by dots.
inline constexpr char kVersionNumber[] = "version";
// Within each of "editions".
inline constexpr char kEditionName[] = "name";
inline constexpr char kEditionSha256[] = "sha256";
// Within each of "files", and the values of "removal".
inline constexpr char kFileSource[] = "source";
inline constexpr char kFileName[] = "name";
inline constexpr char kFileRemoval[] = "removal";
// RecordOf writes this for every removal other than Removal::kKeep.
inline constexpr char kRemovalDelete[] = "delete";
inline constexpr char kRemovalKeep[] = "keep";
// Within "signing".
inline constexpr char kPkcs12[] = "pkcs12";
inline constexpr char kPasswordFile[] = "password_file";
inline constexpr char kTimestampUrl[] = "timestamp_url";

// A new key at the top level needs its constant and an entry here, as the reader refuses keys it
// does not know. Nested keys belong in the lists below.
inline const std::vector<std::string> kTopKeys = {kArchive,
                                                  kArchiveName,
                                                  kGameExecutable,
                                                  kGameExecutableName,
                                                  kMarker,
                                                  kTitle,
                                                  kMissingFolderText,
                                                  kNoticeText,
                                                  kNoticeCaption,
                                                  kForum,
                                                  kPicture,
                                                  kIcon,
                                                  kVersion,
                                                  kOutput,
                                                  kSigning,
                                                  kEditions,
                                                  kKeepOriginals,
                                                  kOriginalsFolder,
                                                  kFiles};
// Each level has its own list because one word can be a key at several: "version" at the top and
// in here, "name" in both editions and files.
inline const std::vector<std::string> kVersionKeys = {kCompany, kProduct, kDescription, kCopyright,
                                                      kVersionNumber};
inline const std::vector<std::string> kEditionKeys = {kEditionName, kEditionSha256};
inline const std::vector<std::string> kFileKeys = {kFileSource, kFileName, kFileRemoval};
inline const std::vector<std::string> kSigningKeys = {kPkcs12, kPasswordFile, kTimestampUrl};
}  // namespace release_key
