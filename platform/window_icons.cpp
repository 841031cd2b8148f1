// The window icons come from the program's own icon group resource, so the images are stored
// once: the group's directory gives each image's width and colour count and its RT_ICON id.
#include "platform/window_icons.h"

#include <windows.h>

#include "platform/internal.h"

namespace {
#pragma pack(push, 2)
// Two-byte packing matches the resource: 14 bytes an entry, where the DWORD's natural alignment
// would pad it to 16.
struct GroupIconEntry {
  BYTE width, height, colourCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInResource;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

// Bounds the entries array on the stack in LoadWindowIcons; a larger group is treated as unusable.
constexpr int kMostImages = 64;

// The icon is made without LR_SHARED, so the caller owns it and must destroy it.
HICON LoadIconImage(WORD id, int size) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(nullptr, found);
  auto* bits = static_cast<BYTE*>(LockResource(loaded));
  if (!bits) return nullptr;
  return CreateIconFromResourceEx(bits, SizeofResource(nullptr, found), TRUE, 0x00030000, size,
                                  size, LR_DEFAULTCOLOR);
}
}  // namespace

WindowIcons LoadWindowIcons(const char* groupName, int bigSize, int smallSize) {
  WindowIcons icons = {nullptr, nullptr, false};
  HRSRC found =
      FindResourceW(nullptr, Widen(groupName).c_str(), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  const auto* header =
      found ? static_cast<const GroupIconHeader*>(LockResource(LoadResource(nullptr, found)))
            : nullptr;
  // The count is checked first, then the size it implies: two images need 6 + 2 * 14 = 34 bytes.
  // At least one entry also keeps SelectWindowIcon's fallback, count - 1, a valid index.
  if (header && header->count > 0 && header->count <= kMostImages &&
      SizeofResource(nullptr, found) >= sizeof *header + header->count * sizeof(GroupIconEntry)) {
    const auto* group = reinterpret_cast<const GroupIconEntry*>(header + 1);
    IconDirectoryEntry entries[kMostImages];
    for (int i = 0; i < header->count; ++i) entries[i] = {group[i].width, group[i].colourCount};
    const GroupIconEntry& large = group[SelectWindowIcon(entries, header->count, bigSize)];
    const GroupIconEntry& little = group[SelectWindowIcon(entries, header->count, smallSize)];
    icons.bigIcon = LoadIconImage(large.id, bigSize);
    icons.smallIcon = LoadIconImage(little.id, smallSize);
  }
  // Also reached when the group was unusable. If just one image loaded, it is destroyed here
  // before the system's icon takes both places.
  if (!icons.bigIcon || !icons.smallIcon) {
    ReleaseWindowIcons(icons);
    HICON fallback = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    icons = {fallback, fallback, true};
  }
  return icons;
}

void ReleaseWindowIcons(WindowIcons& icons) {
  if (!icons.shared) {
    if (icons.smallIcon) DestroyIcon(icons.smallIcon);
    if (icons.bigIcon) DestroyIcon(icons.bigIcon);
  }
  // With the handles cleared, a second release finds nothing to destroy.
  icons = {nullptr, nullptr, false};
}
