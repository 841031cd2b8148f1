// Names compared as NTFS compares them (format/file_name_case.h): the table made at build time
// against Unicode's own data, and whole UTF-8 names.
#include "format/file_name_case.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Field 12 of each line of UnicodeData.txt: the simple upper case, read here on its own.
std::vector<uint32_t> SimpleUpperCase() {
  std::vector<uint32_t> upper(0x10000);
  for (uint32_t c = 0; c < upper.size(); ++c) upper[c] = c;
  std::ifstream data(UNICODE_DATA_FILE);
  std::string line;
  while (std::getline(data, line)) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string field; std::getline(parts, field, ';');) fields.push_back(field);
    if (fields.size() < 13 || fields[12].empty()) continue;
    const uint32_t code = std::stoul(fields[0], nullptr, 16);
    const uint32_t mapped = std::stoul(fields[12], nullptr, 16);
    if (code < upper.size() && mapped < upper.size()) upper[code] = mapped;
  }
  return upper;
}

TEST(NtfsUpper, GivesEveryUnitOfThePlaneItsSimpleUpperCase) {
  const std::vector<uint32_t> upper = SimpleUpperCase();
  size_t mapped = 0;
  for (uint32_t c = 0; c < upper.size(); ++c) {
    if (upper[c] != c) ++mapped;
    ASSERT_EQ(NtfsUpper(static_cast<uint16_t>(c)), upper[c]) << std::hex << c;
  }
  // The data was read: Unicode 15 maps more than a thousand of the plane's letters.
  EXPECT_GT(mapped, 1000u);
}

TEST(NtfsUpper, LeavesCodePointsPastThePlaneAsTheyAre) {
  for (uint32_t c : {0x10428u, 0x10400u, 0x1E922u, 0x10FFFFu, 0x110041u})
    EXPECT_EQ(NtfsUpperCodePoint(c), c) << std::hex << c;
  EXPECT_EQ(NtfsUpperCodePoint(0x10D), 0x10Cu);
}

TEST(SameNtfsName, ComparesUtf8NamesAsNtfsDoes) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"Č.txt", "č.txt", true},
      {"ά", "Ά", true},
      {"ґ.dll", "Ґ.DLL", true},
      {"ǆ", "Ǆ", true},
      {"ǅ", "ǆ", true},  // the title case's simple upper case is Ǆ as well
      {"ⅰ", "Ⅰ", true},
      {"ı.txt", "I.TXT", true},  // two bytes and one: the lengths differ
      {"ſ", "s", true},
      {"ԱՐ", "ար", true},
      {"ⓐ", "Ⓐ", true},
      {"ß", "ẞ", false},   // ẞ has no upper case, nor ß a simple one
      {"ß", "SS", false},  // no full mapping
      {"𐐀", "𐐨", false},   // Deseret, past the plane
      {"ﬀ", "FF", false},
      {"a", "ab", false},
      {"", "", true},
      {"\xC3", "\xC3", true},  // a byte that starts no sequence equals only itself
      {"\xC3", "\xC4", false},
      {"\xC3", "\xC3\xA9", false},
      {"\xED\xA0\x80", "\xED\xA0\x81", false},  // encoded surrogates are no text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameNtfsName(c.a.data(), c.a.size(), c.b.data(), c.b.size()), c.same)
        << c.a << " / " << c.b;
    EXPECT_EQ(SameNtfsName(c.b.c_str(), c.a.c_str()), c.same) << c.b << " / " << c.a;
  }
}
}  // namespace
