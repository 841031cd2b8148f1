// The resource section read back the way Windows reads it: directories, data entries, the icon
// group and the version resource; and compared with what the platform's resource compiler makes.
#include "image/resource_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <tuple>
#include <variant>

using namespace std::string_literals;

namespace {

// Builds resource sections in memory and reads them back with a parser written for the tests, so
// that layout rules and contents are judged apart from the code that writes them. SectionReader
// walks the tree of types, names and languages from offset 0, checks each directory on the way and
// returns the resources as leaves. Find then picks one leaf, and ParseVersion takes a version
// resource apart into nested blocks. The RVA given to the builder must also be given to the
// reader, because data entries hold RVAs and not offsets. The last test feeds the windres output
// through the same reader.
constexpr std::uint16_t kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

// A resource's type or name as a directory entry gives it: a number or a UTF-16 string.
using Key = std::variant<std::uint16_t, std::u16string>;

// One resource at the end of its path. The data is a copy, so a leaf stays valid after the section
// it came from is gone.
struct Leaf {
  Key type, name;
  std::uint16_t language;
  ByteVector data;
};

// The kind of key counts as well: the number 1 and the name "1" are different variants and never
// equal.
bool operator==(const Leaf& a, const Leaf& b) {
  return std::tie(a.type, a.name, a.language, a.data) ==
         std::tie(b.type, b.name, b.language, b.data);
}

std::string Describe(const Key& key) {
  if (const auto* id = std::get_if<std::uint16_t>(&key)) return "#" + std::to_string(*id);
  std::string text = "\"";
  for (const char16_t unit : std::get<std::u16string>(key)) {
    text += unit < 0x80 ? std::string(1, static_cast<char>(unit)) : "\\u" + std::to_string(unit);
  }
  return text + "\"";
}

// gtest uses this to print a leaf when two lists differ. It shows the size in place of the data.
std::ostream& operator<<(std::ostream& out, const Leaf& leaf) {
  return out << Describe(leaf.type) << "/" << Describe(leaf.name) << "/" << leaf.language << " ("
             << leaf.data.size() << " bytes)";
}

std::u16string Upper(std::u16string text) {
  // Only the letters a to z change, by 32, as from 97 to 65. Other units, the underscore among
  // them, stay as they are.
  for (char16_t& unit : text) {
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - 32);
  }
  return text;
}

// Whether `a` comes before `b` in a directory: names before ids, names by their upper case.
bool ComesBefore(const Key& a, const Key& b) {
  // Index 1 is the string alternative of Key. When the two kinds differ, the name comes first
  // whatever the number is.
  if (a.index() != b.index()) return a.index() == 1;
  if (a.index() == 0) return std::get<0>(a) < std::get<0>(b);
  // Two names that differ only in case count as equal, so neither comes before the other and a
  // directory holding both fails the order check.
  return Upper(std::get<1>(a)) < Upper(std::get<1>(b));
}

// Reads a resource section as the loader does, failing the test on each rule it breaks.
class SectionReader {
 public:
  // Only a reference to the section is kept, so the bytes must outlive the reader. The RVA is the
  // address at which the section is taken to be loaded.
  SectionReader(const ByteVector& section, std::uint32_t rva) : section_(section), rva_(rva) {}

  // To be called once for each reader: spans and keys pile up in members, and a second walk would
  // report each piece of data as overlapping itself.
  std::vector<Leaf> Leaves() {
    std::vector<Leaf> leaves;
    Directory(0, 0, {}, &leaves);
    std::sort(spans_.begin(), spans_.end());
    // Once sorted by start, neighbours are enough to find an overlap. The ends are exclusive, so
    // data that begins where the last ended is accepted.
    for (std::size_t i = 1; i < spans_.size(); ++i) {
      EXPECT_LE(spans_[i - 1].second, spans_[i].first) << "resource data overlaps";
    }
    return leaves;
  }
  // The keys of every directory, in the order they stand.
  const std::vector<std::vector<Key>>& DirectoryKeys() const { return keys_; }

 private:
  // Reads two bytes, the low one first. Past the end it fails the test and gives 0, so a broken
  // offset leads to a directory with no entries and the walk can end.
  std::uint32_t Word(std::size_t at) const {
    if (at + 2 > section_.size()) {
      ADD_FAILURE() << "reads past the section at " << at;
      return 0;
    }
    return section_[at] | section_[at + 1] << 8;
  }
  // Word already returns 32 bits, so the upper half can be shifted by 16 without touching a sign
  // bit.
  std::uint32_t Dword(std::size_t at) const { return Word(at) | Word(at + 2) << 16; }

  // A name is stored as a count of UTF-16 units followed by the units, with no closing null. The
  // offset is counted from the start of the section.
  Key NameAt(std::uint32_t offset) const {
    std::u16string name;
    const std::uint32_t length = Word(offset);
    for (std::uint32_t i = 0; i < length; ++i) {
      name += static_cast<char16_t>(Word(offset + 2 + 2 * i));
    }
    return name;
  }

  // Level 0 lists types, level 1 names and level 2 languages. The path is passed by value, so each
  // branch extends its own copy and siblings do not see each other's keys.
  void Directory(std::uint32_t offset, int level, std::vector<Key> path,
                 std::vector<Leaf>* leaves) {
    EXPECT_EQ(offset % 4, 0u) << "directory at " << offset;
    EXPECT_EQ(Dword(offset), 0u) << "Characteristics";
    EXPECT_EQ(Dword(offset + 4), 0u) << "TimeDateStamp";
    // The two counts close the 16-byte directory header, and the entries of 8 bytes each follow.
    // The second entry therefore stands 24 bytes after the directory's start.
    const std::uint32_t named = Word(offset + 12), numbered = Word(offset + 14);
    std::vector<Key> keys;
    for (std::uint32_t i = 0; i < named + numbered; ++i) {
      const std::uint32_t entry = offset + 16 + 8 * i;
      const std::uint32_t name = Dword(entry), target = Dword(entry + 4);
      // The top bit tells the two uses of the field apart: set, the other 31 bits are the offset
      // of a name; clear, the field is a number.
      const bool isName = (name & 0x80000000) != 0;
      EXPECT_EQ(isName, i < named) << "named entries stand before id entries";
      const Key key = isName ? NameAt(name & 0x7FFFFFFF) : Key(static_cast<std::uint16_t>(name));
      if (!keys.empty()) {
        // The order must be strict, so a repeated key fails as well as a misplaced one. The loader
        // depends on it because it may search a directory by halves.
        EXPECT_TRUE(ComesBefore(keys.back(), key)) << Describe(keys.back()) << " " << Describe(key);
      }
      keys.push_back(key);
      std::vector<Key> keyPath = path;
      keyPath.push_back(key);
      // The same top bit in the second field marks another directory. Without it the offset leads
      // to a data entry.
      const bool isDirectory = (target & 0x80000000) != 0;
      EXPECT_EQ(isDirectory, level < 2) << "types and names lead to directories, languages to data";
      if (isDirectory) {
        Directory(target & 0x7FFFFFFF, level + 1, keyPath, leaves);
      } else if (level == 2) {
        // Only at this depth does the path hold both type and name. The language has to be a
        // number; std::get throws if the entry has a name instead.
        leaves->push_back({keyPath[0], keyPath[1], std::get<std::uint16_t>(key), Data(target)});
      }
    }
    // Added after the entries have been walked, so a directory comes later in the list than the
    // ones below it and the root comes last.
    keys_.push_back(keys);
  }

  // A data entry is four DWORDs: RVA, size, code page and a reserved one. The entry itself is
  // found by its offset, while the data it describes is found by RVA.
  ByteVector Data(std::uint32_t entry) {
    EXPECT_EQ(entry % 4, 0u) << "data entry at " << entry;
    const std::uint32_t rva = Dword(entry), size = Dword(entry + 4);
    EXPECT_EQ(Dword(entry + 8), 0u) << "CodePage";
    EXPECT_EQ(Dword(entry + 12), 0u) << "Reserved";
    EXPECT_EQ(rva % 4, 0u) << "data at RVA " << rva;
    // The first comparison keeps the subtraction from wrapping below zero. The sum is made in 64
    // bits because in 32 an offset of 0x10 and a size of 0xFFFFFFF8 would wrap to 8 and pass.
    if (rva < rva_ || rva - rva_ + std::uint64_t{size} > section_.size()) {
      ADD_FAILURE() << "data at RVA " << rva << " (" << size << " bytes) lies outside the section";
      return {};
    }
    // Kept for the overlap check in Leaves, as offsets from the section's start with the end
    // exclusive. Data refused above is not recorded.
    spans_.emplace_back(rva - rva_, rva - rva_ + size);
    return ByteVector(section_.begin() + (rva - rva_), section_.begin() + (rva - rva_ + size));
  }

  const ByteVector& section_;
  std::uint32_t rva_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;
  std::vector<std::vector<Key>> keys_;
};

// The leaves own their bytes, so a section built in the call's argument may disappear as soon as
// the statement ends.
std::vector<Leaf> ReadLeaves(const ByteVector& section, std::uint32_t rva) {
  return SectionReader(section, rva).Leaves();
}

// Looks at type and name only and returns the first match, whatever its language. The result is a
// copy because callers often pass a list that lives no longer than the call.
std::optional<Leaf> Find(const std::vector<Leaf>& leaves, const Key& type, const Key& name) {
  for (const Leaf& leaf : leaves) {
    if (leaf.type == type && leaf.name == name) return leaf;
  }
  return std::nullopt;
}

// Unlike the reader's own Word, this one uses at, which throws past the end, so a short resource
// ends the test instead of reading as zero.
std::uint16_t Word(const ByteVector& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

std::uint32_t Dword(const ByteVector& bytes, std::size_t at) {
  // The cast comes before the shift because a 16-bit value is promoted to int, and 0x8000 or more
  // shifted by 16 would not fit in one.
  return Word(bytes, at) | static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

// One block of a VS_VERSIONINFO: its key, value and children, offsets counted from the resource's
// start, which is where its DWORD alignment is counted from.
struct VersionBlock {
  // Bytes from the block's start to the end of its last child. Padding before the next sibling is
  // not included, so whoever steps to that sibling has to round up.
  std::size_t length;
  // The type decides the unit of the value's length: bytes for 0, UTF-16 units for 1.
  std::uint16_t valueLength, type;
  std::u16string key;
  ByteVector value;
  std::vector<VersionBlock> children;

  // The key must match exactly, case included. The pointer leads into this block's children and is
  // valid only as long as the block is; null means there is no such child.
  const VersionBlock* Child(const std::u16string& childKey) const {
    for (const VersionBlock& child : children) {
      if (child.key == childKey) return &child;
    }
    return nullptr;
  }
  // Joins the value's bytes in pairs, low byte first. The closing null stays in the text, so
  // callers compare with a string that has one.
  std::u16string Text() const {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
      text += static_cast<char16_t>(value[i] | value[i + 1] << 8);
    }
    return text;
  }
};

// Reads the six-byte header, the key, the value and then the children, each by another call. The
// limit is the end of the parent, and a block that claims more fails the test.
VersionBlock ParseBlock(const ByteVector& data, std::size_t start, std::size_t limit) {
  VersionBlock block;
  EXPECT_EQ(start % 4, 0u) << "block at " << start;
  block.length = Word(data, start);
  block.valueLength = Word(data, start + 2);
  block.type = Word(data, start + 4);
  EXPECT_LE(start + block.length, limit) << "block at " << start << " runs past its parent";
  // Reading goes on with the smaller of the two ends, so a wrong length is reported but does not
  // draw in bytes of a sibling.
  const std::size_t end = std::min(start + block.length, limit);
  std::size_t at = start + 6;
  while (at + 2 <= end && Word(data, at) != 0) {
    block.key += static_cast<char16_t>(Word(data, at));
    at += 2;
  }
  // Steps over the key's null and rounds up to a multiple of 4. VS_VERSION_INFO has 15 characters,
  // so its key ends at 6 + 30 = 36, the null at 38, and the value starts at 40.
  at = (at + 2 + 3) / 4 * 4;
  // For text the stored count is in units of two bytes. A count of 11, ten characters and the
  // null, means 22 bytes.
  const std::size_t valueBytes = block.type == 1 ? 2 * block.valueLength : block.valueLength;
  EXPECT_LE(at + valueBytes, end) << "value of block at " << start;
  // Both ends are held within the block, so a value that is too long gives a shorter vector and a
  // failed check rather than a read past the data.
  block.value.assign(data.begin() + std::min(at, end),
                     data.begin() + std::min(at + valueBytes, end));
  if (block.type == 1 && valueBytes != 0) {
    const std::u16string text = block.Text();
    // The first null must be the last unit. This fails both for text without a null and for one
    // with a null in the middle.
    EXPECT_EQ(text.find(u'\0'), text.size() - 1) << "a string value ends with its one null";
  }
  // The first child starts at the next multiple of 4. In a root with 52 bytes of value from 40 on,
  // that is 92, with no padding needed.
  at = (at + valueBytes + 3) / 4 * 4;
  while (at < end) {
    block.children.push_back(ParseBlock(data, at, end));
    at = (at + block.children.back().length + 3) / 4 * 4;
    // A length of zero would leave the position where it is, and the loop would not end.
    if (block.children.back().length == 0) break;
  }
  return block;
}

VersionBlock ParseVersion(const ByteVector& data) {
  VersionBlock root = ParseBlock(data, 0, data.size());
  // The root must account for the whole resource, so there may be no bytes behind it.
  EXPECT_EQ(root.length, data.size()) << "the resource is its root block";
  return root;
}

// Makes a square image whose data is a pattern, not a real picture. It starts from the side's low
// byte, so images of 256, 32 and 16 begin with 0, 32 and 16 and cannot be mistaken for each other.
IconImage Image(int side, std::uint8_t colours, std::uint16_t planes, std::uint16_t bits,
                std::size_t size) {
  ByteVector data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(side + i * 31);
  return {side, side, colours, planes, bits, data};
}

// Images of odd sizes, so a fault in the data's alignment shows.
IconFile ThreeImageIcon() {
  // The second image has 0 planes and a palette, and the first has a side of 256, which does not
  // fit the one byte a group entry has for it. Both are values the group must write differently or
  // pass on with care.
  return {{Image(256, 0, 1, 32, 1001), Image(32, 16, 0, 4, 13), Image(16, 0, 1, 32, 400)}};
}

VersionInfo Version() {
  VersionInfo version;
  version.company = "Corvale汉化组";
  version.product = "Brindlemoor 汉化安装卸载程序";
  version.description = "Corvale汉化组 installer";
  version.copyright = "© Corvale汉化组 Quillfen";
  // The last part is the largest a 16-bit field can hold, so a number cut short or spilling into
  // its neighbour would show.
  version.number = {1, 20, 300, 65535};
  return version;
}

const std::string kManifest = "<?xml version=\"1.0\"?><assembly manifestVersion=\"1.0\"/>\n";

TEST(ResourceSection, HoldsTheIconsGroupManifestAndVersionWhereWindowsLooks) {
  const IconFile icon = ThreeImageIcon();
  const std::vector<Leaf> leaves =
      ReadLeaves(BuildResourceSection(icon, Version(), kManifest, 0x5000), 0x5000);
  // Types stand in ascending order, and icons are numbered from 1 in the order of the file. The
  // version resource alone has a language, 0x0804; the others are neutral.
  const std::vector<std::tuple<Key, Key, std::uint16_t>> expected = {
      {kRtIcon, std::uint16_t{1}, 0},         {kRtIcon, std::uint16_t{2}, 0},
      {kRtIcon, std::uint16_t{3}, 0},         {kRtGroupIcon, u"DEFAULT_ICON", 0},
      {kRtVersion, std::uint16_t{1}, 0x0804}, {kRtManifest, std::uint16_t{1}, 0}};
  std::vector<std::tuple<Key, Key, std::uint16_t>> found;
  for (const Leaf& leaf : leaves) found.emplace_back(leaf.type, leaf.name, leaf.language);
  EXPECT_EQ(found, expected);
  // Resource ids start at 1 and the images at index 0, hence the subtraction. The data must be
  // that of the image, unchanged.
  for (std::uint16_t id = 1; id <= 3; ++id) {
    const std::optional<Leaf> image = Find(leaves, kRtIcon, id);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->data, icon.images[id - 1].data) << "image " << id;
  }
  const std::optional<Leaf> manifest = Find(leaves, kRtManifest, std::uint16_t{1});
  ASSERT_TRUE(manifest);
  EXPECT_EQ(std::string(manifest->data.begin(), manifest->data.end()), kManifest);
}

TEST(ResourceSection, IconGroupListsEachImageByItsResourceId) {
  const IconFile icon = ThreeImageIcon();
  const std::optional<Leaf> group =
      Find(ReadLeaves(BuildResourceSection(icon, Version(), kManifest, 0), 0), kRtGroupIcon,
           u"DEFAULT_ICON");
  ASSERT_TRUE(group);
  const ByteVector& data = group->data;
  // A header of 6 bytes and 14 for each image, which makes 48 for three. The fixed offsets below
  // depend on it.
  ASSERT_EQ(data.size(), 6 + 14 * icon.images.size());
  EXPECT_EQ(Word(data, 0), 0) << "idReserved";
  EXPECT_EQ(Word(data, 2), 1) << "idType";
  EXPECT_EQ(Word(data, 4), icon.images.size()) << "idCount";
  // (width, height, colours, reserved, planes, bits, bytes, id); 256 is written 0, 0 planes as 1.
  const std::vector<std::tuple<int, int, int, int, int, int, std::uint32_t, int>> expected = {
      {0, 0, 0, 0, 1, 32, 1001, 1}, {32, 32, 16, 0, 1, 4, 13, 2}, {16, 16, 0, 0, 1, 32, 400, 3}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The last field of an entry is the id of an icon resource, and it is the only link between
    // the group and the image. A wrong order here would show one size's picture for another.
    const std::size_t at = 6 + 14 * i;
    EXPECT_EQ(std::make_tuple(int{data[at]}, int{data[at + 1]}, int{data[at + 2]},
                              int{data[at + 3]}, int{Word(data, at + 4)}, int{Word(data, at + 6)},
                              Dword(data, at + 8), int{Word(data, at + 12)}),
              expected[i])
        << "entry " << i + 1;
  }
}

TEST(ResourceSection, VersionResourceReadsBackKeyByKey) {
  const std::optional<Leaf> leaf =
      Find(ReadLeaves(BuildResourceSection(ThreeImageIcon(), Version(), kManifest, 0), 0),
           kRtVersion, std::uint16_t{1});
  ASSERT_TRUE(leaf);
  const VersionBlock root = ParseVersion(leaf->data);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  EXPECT_EQ(root.type, 0);
  ASSERT_EQ(root.valueLength, 52) << "a VS_FIXEDFILEINFO";
  ASSERT_EQ(root.value.size(), 52u);
  // Thirteen DWORDs, 52 bytes. Each version takes two, with the first part in the upper half: 1
  // and 20 give 0x00010014, 300 and 65535 give 0x012CFFFF. The file's version comes first, then
  // the product's, both from the same number.
  const std::vector<std::uint32_t> fixed = {0xFEEF04BD,
                                            0x00010000,
                                            (1 << 16) | 20,
                                            (300u << 16) | 65535,
                                            (1 << 16) | 20,
                                            (300u << 16) | 65535,
                                            0x3F,
                                            0,
                                            0x00000004,
                                            0x00000001,
                                            0,
                                            0,
                                            0};
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    EXPECT_EQ(Dword(root.value, 4 * i), fixed[i]) << "VS_FIXEDFILEINFO field " << i;
  }

  ASSERT_EQ(root.children.size(), 2u);
  const VersionBlock* fileInfo = root.Child(u"StringFileInfo");
  ASSERT_NE(fileInfo, nullptr);
  EXPECT_EQ(fileInfo->type, 1);
  ASSERT_EQ(fileInfo->children.size(), 1u);
  const VersionBlock& table = fileInfo->children[0];
  // Language and code page as eight hex digits: 0804, then 04B0, which is 1200 for UTF-16. The
  // Translation value further down must name the same pair, since programs build this key from it.
  EXPECT_EQ(table.key, u"080404B0");
  const std::vector<std::pair<std::u16string, std::u16string>> strings = {
      {u"CompanyName", u"Corvale汉化组"},
      {u"FileDescription", u"Corvale汉化组 installer"},
      {u"FileVersion", u"1.20.300.65535"},
      {u"LegalCopyright", u"© Corvale汉化组 Quillfen"},
      {u"ProductName", u"Brindlemoor 汉化安装卸载程序"},
      {u"ProductVersion", u"1.20.300.65535"}};
  ASSERT_EQ(table.children.size(), strings.size());
  // Compared by index, so the order of the strings is checked along with their contents.
  for (std::size_t i = 0; i < strings.size(); ++i) {
    const VersionBlock& string = table.children[i];
    EXPECT_EQ(string.key, strings[i].first);
    EXPECT_EQ(string.type, 1);
    EXPECT_EQ(string.Text(), strings[i].second + u'\0');
    EXPECT_EQ(string.valueLength, strings[i].second.size() + 1) << "WORDs, the null among them";
  }

  const VersionBlock* varInfo = root.Child(u"VarFileInfo");
  ASSERT_NE(varInfo, nullptr);
  ASSERT_EQ(varInfo->children.size(), 1u);
  const VersionBlock& translation = varInfo->children[0];
  EXPECT_EQ(translation.key, u"Translation");
  EXPECT_EQ(translation.type, 0);
  // Two WORDs with the low byte first, 0x0804 and 0x04B0. It is binary data, so the block's type
  // is 0.
  EXPECT_EQ(translation.value, ByteVector({0x04, 0x08, 0xB0, 0x04}));
}

TEST(ResourceSection, VersionStringsTurnFromUtf8IntoUtf16) {
  // The cases run from one to four bytes per character. The last, beyond the BMP, becomes a
  // surrogate pair, and a byte that is not UTF-8 becomes one U+FFFD while the text around it is
  // kept.
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {"", u""},
      {"ASCII text", u"ASCII text"},
      {"é©", u"é©"},
      {"汉化组", u"汉化组"},
      {"😀 beyond the BMP", u"\xD83D\xDE00 beyond the BMP"},
      {"a\xFF"
       "b",
       u"a\xFFFD"
       "b"},
  };
  for (const auto& [utf8, utf16] : cases) {
    SCOPED_TRACE(utf8);
    VersionInfo version = Version();
    version.product = utf8;
    const std::optional<Leaf> leaf =
        Find(ReadLeaves(BuildResourceSection(ThreeImageIcon(), version, kManifest, 0), 0),
             kRtVersion, std::uint16_t{1});
    ASSERT_TRUE(leaf);
    const VersionBlock root = ParseVersion(leaf->data);
    // The lookup below goes through the first child of the root and that one's first child, so
    // both must exist before they are indexed.
    ASSERT_FALSE(root.children.empty());
    ASSERT_FALSE(root.children[0].children.empty());
    const VersionBlock* product = root.children[0].children[0].Child(u"ProductName");
    ASSERT_NE(product, nullptr);
    // Empty text still has its null, so even that case has a value of one unit.
    EXPECT_EQ(product->Text(), utf16 + u'\0');
  }
}

TEST(ResourceSection, SameInputsGiveSameBytesAndOnlyDataRvasFollowTheSection) {
  const IconFile icon = ThreeImageIcon();
  const ByteVector low = BuildResourceSection(icon, Version(), kManifest, 0x1000);
  EXPECT_EQ(BuildResourceSection(icon, Version(), kManifest, 0x1000), low);
  const ByteVector high = BuildResourceSection(icon, Version(), kManifest, 0x71000);
  ASSERT_EQ(high.size(), low.size());
  // Each is read with its own RVA, and then type, name, language and data must agree. Sizes and
  // offsets inside the section do not depend on where it is loaded.
  EXPECT_EQ(ReadLeaves(high, 0x71000), ReadLeaves(low, 0x1000));
  std::size_t moved = 0;
  // Four bytes at a time is enough because data entries are aligned to 4. A DWORD that differs
  // must differ by exactly 0x71000 - 0x1000 = 0x70000.
  for (std::size_t at = 0; at + 4 <= low.size(); at += 4) {
    if (Dword(low, at) != Dword(high, at)) {
      EXPECT_EQ(Dword(high, at) - Dword(low, at), 0x70000u) << "at " << at;
      ++moved;
    }
  }
  // Three icons, their group, the version and the manifest. A larger count would mean that some
  // other field had taken in the address.
  EXPECT_EQ(moved, 6u) << "one RVA for each resource";
}

TEST(ResourceSection, DirectoriesSortNamesByUpperCaseBeforeIds) {
  // A key with a name leaves the number at 0, and one with a number leaves the name empty. The
  // empty name is what tells the two apart further down.
  const auto name = [](const char* text) { return ResourceKey{0, text}; };
  const auto id = [](std::uint16_t number) { return ResourceKey{number, {}}; };
  // Given out of order, with one type and name in three languages, so the order found afterwards
  // has to come from the layout code.
  const std::vector<std::tuple<ResourceKey, ResourceKey, std::uint16_t>> keys = {
      {id(10), name("beta"), 0x0409},
      {id(10), id(300), 0},
      {name("zeta"), id(1), 0},
      {id(10), name("a_b"), 0},
      {id(2), id(5), 0},
      {id(10), id(7), 0},
      {id(10), name("GAMMA"), 0},
      {name("Alpha"), name("Alpha"), 0},
      {id(10), name("az"), 0},
      {id(10), name("beta"), 0},
      {id(10), name("beta"), 0x0804},
      {id(10), name("Alpha"), 0}};
  std::vector<Resource> resources;
  for (const auto& [type, resourceName, language] : keys) {
    // The size grows by one with each resource, from 1 to 12 bytes, so data attached to the wrong
    // key is noticed even though the filling is the same.
    resources.push_back({type, resourceName, language, ByteVector(resources.size() + 1, 0xA5)});
  }
  const ByteVector section = LayOutResourceSection(resources, 0x3000);
  // The reader is kept as a variable because the directory keys are asked for later, and they are
  // filled only by the call to Leaves.
  SectionReader reader(section, 0x3000);
  const std::vector<Leaf> leaves = reader.Leaves();
  ASSERT_EQ(leaves.size(), resources.size());
  for (const Resource& resource : resources) {
    const auto key = [](const ResourceKey& k) {
      return k.name.empty() ? Key(k.id) : Key(std::u16string(k.name.begin(), k.name.end()));
    };
    const auto found = std::find_if(leaves.begin(), leaves.end(), [&](const Leaf& leaf) {
      // The language must be compared too, since three resources share the type 10 and the name
      // beta.
      return leaf.type == key(resource.type) && leaf.name == key(resource.name) &&
             leaf.language == resource.language;
    });
    ASSERT_NE(found, leaves.end())
        << Describe(key(resource.type)) << "/" << Describe(key(resource.name));
    EXPECT_EQ(found->data, resource.data);
  }
  // Upper case puts "az" before "a_b", as Windows compares them; lower case would not.
  const std::vector<Key> types = {u"Alpha", u"zeta", std::uint16_t{2}, std::uint16_t{10}};
  const std::vector<Key> namesOfType10 = {
      u"Alpha", u"az", u"a_b", u"beta", u"GAMMA", std::uint16_t{7}, std::uint16_t{300}};
  // The three resources under beta must share one directory, sorted by number: 0, then 0x0409,
  // then 0x0804.
  const std::vector<Key> languagesOfBeta = {std::uint16_t{0}, std::uint16_t{0x0409},
                                            std::uint16_t{0x0804}};
  const auto& directories = reader.DirectoryKeys();
  // The list follows the order of the walk, so each expected directory is searched for as a whole.
  // It must match in length and order.
  EXPECT_NE(std::find(directories.begin(), directories.end(), types), directories.end());
  EXPECT_NE(std::find(directories.begin(), directories.end(), namesOfType10), directories.end());
  EXPECT_NE(std::find(directories.begin(), directories.end(), languagesOfBeta), directories.end());
}

constexpr const char* kWindres = "i686-w64-mingw32-windres";

// In an .rc file a quote inside a string is written twice, so a"b becomes "a""b". Backslashes are
// left alone.
std::string RcText(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The .rsrc section of a COFF object file, its data entries holding offsets into it.
ByteVector CoffResourceSection(const ByteVector& object) {
  // A COFF object starts with a 20-byte header: the number of sections at offset 2, the size of an
  // optional header at 16. The section headers of 40 bytes each follow both.
  const std::size_t sections = Word(object, 2), headers = 20 + Word(object, 16);
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t header = headers + 40 * i;
    // Six bytes are compared, the null included, so a longer name that begins with .rsrc does not
    // match. The s suffix is needed to keep that null in the literal.
    if (std::string(object.begin() + header, object.begin() + header + 6) == ".rsrc\0"s) {
      // Size and position of the raw data, the position counted from the start of the object file.
      const std::size_t size = Dword(object, header + 16), at = Dword(object, header + 20);
      return ByteVector(object.begin() + at, object.begin() + at + size);
    }
  }
  ADD_FAILURE() << "no .rsrc section";
  return {};
}

// The platform's resource compiler, where this machine has it: the same resources compiled from an
// .rc by windres must come out byte for byte the same.
TEST(ResourceSection, MatchesWhatWindresCompiles) {
  // The probe's output is discarded and only its exit status counts. Where the tool cannot be run
  // the test is skipped, not failed.
  if (std::system((std::string(kWindres) + " --version >/dev/null 2>&1").c_str()) != 0) {
    GTEST_SKIP() << kWindres << " is not installed";
  }
  const std::filesystem::path source = TEST_DATA_DIR "/../../../app";
  ByteVector iconBytes, manifestBytes;
  IconFile icon;
  std::string fault;
  ASSERT_TRUE(ReadFileBytes(source / "program.ico", kIconFileLimit, &iconBytes, &fault)) << fault;
  ASSERT_TRUE(ReadIconFile(iconBytes, &icon, &fault)) << fault;
  ASSERT_TRUE(ReadFileBytes(source / "app.manifest", kProgramFileLimit, &manifestBytes, &fault))
      << fault;
  VersionInfo version = Version();
  version.company = "";  // an empty value
  // The first character needs a surrogate pair, so both tools must agree on how it is converted
  // and how its units are counted.
  version.description = "😀 odd";
  const std::string manifest(manifestBytes.begin(), manifestBytes.end());

  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "resources-windres";
  std::filesystem::create_directories(folder);
  const std::string number = "1, 20, 300, 65535";
  std::ofstream(folder / "program.rc")
      << "#pragma code_page(65001)\n"
      << "LANGUAGE 0, 0\n"
      << "DEFAULT_ICON ICON " << RcText((source / "program.ico").string()) << "\n"
      << "1 24 " << RcText((source / "app.manifest").string()) << "\n"
      << "LANGUAGE 4, 2\n"
      << "1 VERSIONINFO\nFILEVERSION " << number << "\nPRODUCTVERSION " << number
      << "\nFILEFLAGSMASK 0x3F\nFILEFLAGS 0\nFILEOS 4\nFILETYPE 1\nFILESUBTYPE 0\n"
      << "BEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"080404B0\"\n  BEGIN\n"
      << "   VALUE \"CompanyName\", " << RcText(version.company) << "\n"
      << "   VALUE \"FileDescription\", " << RcText(version.description) << "\n"
      << "   VALUE \"FileVersion\", \"1.20.300.65535\"\n"
      << "   VALUE \"LegalCopyright\", " << RcText(version.copyright) << "\n"
      << "   VALUE \"ProductName\", " << RcText(version.product) << "\n"
      << "   VALUE \"ProductVersion\", \"1.20.300.65535\"\n"
      << "  END\n END\n BLOCK \"VarFileInfo\"\n BEGIN\n"
      << "  VALUE \"Translation\", 0x0804, 0x04B0\n END\nEND\n";
  const std::filesystem::path object = folder / "program.o";
  const std::string command = std::string(kWindres) + " -O coff -o \"" + object.string() + "\" \"" +
                              (folder / "program.rc").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ByteVector objectBytes;
  ASSERT_TRUE(ReadFileBytes(object, kProgramFileLimit, &objectBytes, &fault)) << fault;

  // The object has not been linked, so its data entries count from the section's start and are
  // read with RVA 0. The built section uses 0x2000, and comparing leaves takes that difference
  // out.
  const std::vector<Leaf> theirs = ReadLeaves(CoffResourceSection(objectBytes), 0);
  const std::vector<Leaf> ours =
      ReadLeaves(BuildResourceSection(icon, version, manifest, 0x2000), 0x2000);
  // Group, manifest and version take three, which leaves 17 for the icon's images. Fixing the
  // count first keeps two empty lists from passing as equal.
  ASSERT_EQ(ours.size(), 20u);
  EXPECT_EQ(ours, theirs);
}

}  // namespace
