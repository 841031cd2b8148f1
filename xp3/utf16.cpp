// UTF-8 <-> UTF-16LE. Texts come from u8 literals, so the compiler's execution charset (GBK in the
// product build) never touches them.
#include "xp3.h"

namespace xp3 {

namespace {

// Converts text between UTF-8 and UTF-16LE, one code point at a time and with no shared state.
// Towards UTF-16, DecodeUtf8 feeds Utf8ToUtf16, whose units Utf16LeBytes lays out low byte first.
// The way back joins surrogate pairs in Utf16LeToUtf8 and encodes them through AppendUtf8.
// Malformed input is replaced rather than reported, so callers get no error to test.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and moves past it; malformed input yields U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t value = 0;
  char32_t least = 0;  // smaller values are overlong encodings
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    // A stray continuation byte or a lead of 0xF8 and up costs one byte; `pos` has already moved,
    // so the caller's loop advances.
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i, ++pos) {
    // A cut-short sequence is one replacement; the byte that cut it starts the next character.
    if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
      return kReplacement;
    }
    value = (value << 6) | (static_cast<unsigned char>(text[pos]) & 0x3F);
  }
  // Examples refused here: C0 80 (overlong 0), ED A0 80 (surrogate 0xD800), F4 90 80 80
  // (0x110000). The whole sequence is already consumed, so each gives one replacement.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return kReplacement;
  }
  return value;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, pos);
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // U+1F600 leaves 0xF600, giving the pair D83D DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

Bytes Utf16LeBytes(std::u16string_view text) {
  Bytes out;
  out.reserve(text.size() * 2);
  for (const char16_t unit : text) PutU16(out, unit);
  return out;
}

Bytes Utf16LeTextWithBom(std::string_view utf8) {
  Bytes out = {0xFF, 0xFE};
  const Bytes body = Utf16LeBytes(Utf8ToUtf16(utf8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// `units` counts 16-bit units, so `data` must hold twice that many bytes.
std::string Utf16LeToUtf8(const std::uint8_t* data, std::size_t units) {
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = GetU16(data + 2 * i);
    // The bound on `i + 1` keeps a high surrogate in last place from reading past the data.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = GetU16(data + 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // Only the lone surrogate is consumed; the unit after it is decoded afresh.
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'?' : unit);
  }
  return out;
}

// Does not check `c`: callers must keep out surrogates and values above 0x10FFFF. U+6674 becomes
// E6 99 B4.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace xp3
