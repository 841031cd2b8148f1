#include "payloads/payloads.h"

// Byte-set records the build places in the program image.
extern "C" const unsigned char ArchiveRecord[];
extern "C" const unsigned char GameExecutableRecord[];

const PatchPayload ArchivePayload = {"patch.xp3", ArchiveRecord};
const PatchPayload GameExecutablePayload = {"Tarnwick.exe", GameExecutableRecord};
