#include "payloads/payloads.h"

#include "payload_names.h"

// Byte-set records the build places in the program image.
extern "C" const unsigned char ArchiveRecord[];
extern "C" const unsigned char GameExecutableRecord[];

const PatchPayload ArchivePayload = {ARCHIVE_FILE_NAME, ArchiveRecord};
const PatchPayload GameExecutablePayload = {GAME_EXECUTABLE_FILE_NAME, GameExecutableRecord};
