/*
 * Reads the icon group's directory, lets SelectWindowIcon pick an entry for each of the two sizes,
 * and builds the icons from the images those entries name. A group that is missing, empty, too
 * large or cut short leaves both icons empty, and the getters then answer with the system's icon.
 */
#include "platform/window/window_icons.h"

#include "platform/text/utf16.h"
#include "platform/window/pure/placement.h"

namespace {
#pragma pack(push, 2)
// Packed to 14 bytes as stored; natural alignment would make it 16 and misplace the entries after
// the first.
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

constexpr int kMostImages = 64;

OwnedIcon LoadIconImage(WORD id, int size) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
  if (!found) return OwnedIcon();
  auto* bits = static_cast<BYTE*>(LockResource(LoadResource(nullptr, found)));
  if (!bits) return OwnedIcon();
  return OwnedIcon(CreateIconFromResourceEx(bits, SizeofResource(nullptr, found), TRUE, 0x00030000,
                                            size, size, LR_DEFAULTCOLOR));
}

// Shared by the system: not ours to destroy.
HICON ApplicationIcon() { return LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); }  // IDI_APPLICATION
}  // namespace

WindowIcons::WindowIcons(const char* groupName, int bigSize, int smallSize) {
  HRSRC found =
      FindResourceW(nullptr, Widen(groupName).c_str(), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  const auto* header =
      found ? static_cast<const GroupIconHeader*>(LockResource(LoadResource(nullptr, found)))
            : nullptr;
  // Three images need 6 + 3 * 14 = 48 bytes, so a shorter resource is turned away before its
  // entries are read.
  if (!header || header->count == 0 || header->count > kMostImages ||
      SizeofResource(nullptr, found) < sizeof *header + header->count * sizeof(GroupIconEntry))
    return;
  const auto* group = reinterpret_cast<const GroupIconEntry*>(header + 1);
  IconDirectoryEntry entries[kMostImages];
  for (int i = 0; i < header->count; ++i) entries[i] = {group[i].width, group[i].colourCount};
  big_ = LoadIconImage(group[SelectWindowIcon(entries, header->count, bigSize)].id, bigSize);
  small_ = LoadIconImage(group[SelectWindowIcon(entries, header->count, smallSize)].id, smallSize);
}

// Both or neither: one failed image makes both getters answer with the system's icon, so the pair
// matches.
HICON WindowIcons::big() const { return big_ && small_ ? big_.get() : ApplicationIcon(); }

HICON WindowIcons::small() const { return big_ && small_ ? small_.get() : ApplicationIcon(); }
