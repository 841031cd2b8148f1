#include "windows_names.h"

#include <cstdio>

#include "format/file_name_case.h"
#include "format/release_layout.h"
#include "format/temporary_name.h"

namespace {
char32_t AsciiUpper(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }

bool IsReservedDeviceName(const std::u32string& name) {
  // Windows takes the part before the first dot, trailing spaces dropped, as the device.
  std::u32string stem = name.substr(0, name.find(U'.'));
  while (!stem.empty() && stem.back() == U' ') stem.pop_back();
  // Upper-casing the stem lets one spelling of each device match all: "con .txt" is cut to "con "
  // and then "con", and matches as CON.
  for (char32_t& c : stem) c = AsciiUpper(c);
  static const char32_t* const kDevices[] = {U"CON", U"PRN", U"AUX", U"NUL", U"CONIN$", U"CONOUT$"};
  for (const char32_t* device : kDevices) {
    if (stem == device) return true;
  }
  // COM0..COM9 and LPT0..LPT9, and with a superscript one, two or three.
  if (stem.size() != 4 || (stem.compare(0, 3, U"COM") != 0 && stem.compare(0, 3, U"LPT") != 0)) {
    return false;
  }
  // The size test above makes index 3 valid. "COM1.txt" is caught here, while "COM10" has five
  // characters and is an ordinary name.
  const char32_t digit = stem[3];
  return (digit >= U'0' && digit <= U'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}
}  // namespace

std::u32string CodePoints(const std::string& utf8) {
  std::u32string result;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    size_t length;
    char32_t c;
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07;
    } else {
      // C0 and C1 could only begin overlong forms, F5 and above only values past U+10FFFF, and 80
      // to BF are continuation bytes. Refusing them here is why two-byte sequences need no range
      // check below.
      result.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Tested first, so the loop never reads past the end when the text stops inside a sequence.
    bool valid = i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      // Each continuation byte adds six bits: E4 B8 AD starts as 4, becomes 0x138 and ends as
      // U+4E2D.
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text either.
    if (valid && ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                  (length == 4 && (c < 0x10000 || c > 0x10FFFF)))) {
      valid = false;
    }
    result.push_back(valid ? c : 0xFFFD);
    // After a bad sequence only its lead byte is skipped, so the bytes behind it are decoded
    // afresh: E4 followed by "A" gives U+FFFD and then "A", not one replacement for both.
    i += valid ? length : 1;
  }
  return result;
}

bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string OneLine(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // Zero stands in for the byte after the last one; it lies outside 80 to 9F, so a final C2 is
    // copied unchanged.
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    char32_t control = 0;
    if (byte < 0x20 || byte == 0x7F) {
      control = byte;
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // C1, U+0080..U+009F
      control = next;
      // The C1 character took two bytes, and the loop's own increment passes only one of them.
      ++i;
    } else {
      result += text[i];
      continue;
    }
    // Six characters and the terminator fit, since a control found here is at most 0x9F and prints
    // as four digits.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(control));
    result += escape;
  }
  return result;
}

std::string CodePointName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

std::string BareFileNameFault(const std::string& name) {
  if (name.empty()) return "is empty";
  const std::string refusal = "is not a bare Windows file name: ";
  if (name == "." || name == "..") return refusal + "\".\" and \"..\" name folders";
  const std::u32string characters = CodePoints(name);
  for (const char32_t c : characters) {
    if (c == U'/' || c == U'\\') return refusal + "it contains '" + char(c) + "'";
    if (IsControlCharacter(c))
      return refusal + "it contains a control character (" + CodePointName(c) + ")";
    if (std::u32string(U"<>:\"|?*").find(c) != std::u32string::npos) {
      return refusal + "it contains '" + char(c) + "', which Windows forbids in names";
    }
  }
  if (characters.back() == U'.' || characters.back() == U' ') {
    return refusal + "it ends in a dot or a space, which Windows drops";
  }
  if (IsReservedDeviceName(characters)) {
    return refusal +
           "it is a reserved device name (CON, PRN, AUX, NUL, COM1, LPT1, CONIN$, ...), "
           "with or without an extension";
  }
  const size_t units = Utf16Units(name);
  if (units > kMostNameUnits) {
    return refusal + "it is " + std::to_string(units) +
           " UTF-16 units long, over Windows's limit of " + std::to_string(kMostNameUnits);
  }
  return "";
}

size_t Utf16Units(const std::string& name) {
  size_t units = 0;
  for (const char32_t c : CodePoints(name)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

std::string WrittenNameFault(const std::string& name) {
  const size_t units = Utf16Units(name);
  const size_t most = kMostNameUnits - kTemporaryNameAddedUnits;
  if (units <= most) return "";
  std::string suffix;  // ASCII
  for (const wchar_t* c = kTemporaryNameSuffix; *c; ++c) suffix += static_cast<char>(*c);
  return "is " + std::to_string(units) + " UTF-16 units long, over the limit of " +
         std::to_string(most) + " for a file the patch writes: it writes the file first as \"" +
         "<name>.<" + std::to_string(kTemporaryNameDigits) + " hex digits>" + suffix + "\", " +
         std::to_string(kTemporaryNameAddedUnits) + " units longer, and Windows allows " +
         std::to_string(kMostNameUnits) + "; give the file a shorter name";
}

std::vector<std::string> NameLevels(const std::string& name) {
  // Starts with one level, so the result is never empty. Separators at the ends or doubled leave
  // empty levels, as "a\\" gives "a" and "", which NameBelowFolderFault relies on to report them.
  std::vector<std::string> levels(1);
  for (const char c : name) {
    if (c == '\\' || c == '/')
      levels.emplace_back();
    else
      levels.back() += c;
  }
  return levels;
}

std::string NameBelowFolderFault(const std::string& name) {
  if (name.empty()) return "is empty";
  const std::vector<std::string> levels = NameLevels(name);
  if (levels.size() > kMaxNameLevels) {
    return "has " + std::to_string(levels.size()) + " levels, over the limit of " +
           std::to_string(kMaxNameLevels) + " (" + std::to_string(kMaxNameLevels - 1) +
           " folders and the file)";
  }
  for (const std::string& level : levels) {
    if (level.empty()) {
      return "has an empty level (a leading, trailing or doubled \\ or /): give the folders and "
             "the file, as in plugin\\textrender.tpm";
    }
    const std::string fault = BareFileNameFault(level);
    if (fault.empty()) continue;
    // With a single level the caller's own subject is already the name, so the fault needs no
    // level in front.
    if (levels.size() == 1) return fault;
    // Shown on one line: a control character in it may be its fault.
    return "has the level \"" + OneLine(level) + "\", which " + fault;
  }
  return "";
}

std::u32string FoldedFileName(const std::string& name) {
  std::u32string letters = CodePoints(name);
  for (char32_t& c : letters) c = NtfsUpperCodePoint(c);
  return letters;
}

bool SameFileName(const std::string& a, const std::string& b) {
  return FoldedFileName(a) == FoldedFileName(b);
}

bool HasExtension(const std::string& name, const std::string& extension) {
  // UTF-8's multi-byte sequences hold no ASCII bytes, so the ASCII extension is matched bytewise.
  if (name.size() <= extension.size()) return false;
  // The length test above keeps this from wrapping below zero, and also refuses a name that is
  // nothing but the extension, such as ".tpm".
  const size_t start = name.size() - extension.size();
  for (size_t i = 0; i < extension.size(); ++i) {
    if (AsciiUpper(static_cast<unsigned char>(name[start + i])) !=
        AsciiUpper(static_cast<unsigned char>(extension[i]))) {
      return false;
    }
  }
  return true;
}
