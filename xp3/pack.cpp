// The rules a folder's files are packed by: which names the index holds and the engine finds, the
// order of the entries, which kinds are compressed, and each segment's stored form.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "xp3.h"

namespace xp3 {

namespace {

// The kinds the engine's release tool compresses (scripts, scenarios, text, fonts, bitmaps, wave
// sound, plugins, MIDI and Flash), with the text formats and the plugins' other extension that
// games carry today beside them.
constexpr std::array<std::string_view, 24> kCompressedKinds = {
    ".tjs", ".ks",  ".txt", ".ma",  ".asq", ".asd",  ".cks", ".ttf",
    ".ttc", ".tft", ".bmp", ".wav", ".dll", ".tpi",  ".spi", ".mid",
    ".smf", ".swf", ".csv", ".ini", ".xml", ".json", ".otf", ".tpm"};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the UTF-8 is well formed: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      value = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::string EntryNameFault(std::string_view name) {
  if (name.empty()) return "has no name";
  if (!IsWellFormedUtf8(name)) return "is not valid UTF-8 (or, on Windows, not valid UTF-16)";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "holds a control character";
    if (c == '\\') return "holds a \\, which the engine reads as a / between folders";
    // The engine's storage names use '>' between an archive and its entry, and Windows names can
    // hold none of these.
    if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      return std::string("holds the character ") + c + ", which no Windows name holds";
  }
  for (std::size_t from = 0;;) {
    const std::size_t to = std::min(name.find('/', from), name.size());
    const std::string_view level = name.substr(from, to - from);
    if (level.empty()) return "has an empty level (a / at its start or end, or two together)";
    if (level == "." || level == "..") return "has a \"" + std::string(level) + "\" level";
    if (to == name.size()) break;
    from = to + 1;
  }
  const std::size_t units = Utf8ToUtf16(name).size();
  if (units > kMaxNameUnits) {
    return "is " + std::to_string(units) + " UTF-16 units long, more than the " +
           std::to_string(kMaxNameUnits) + " the index holds";
  }
  return "";
}

std::string EngineNameKey(std::string_view name) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(), LowerAscii);
  return key;
}

bool EntryNameBefore(std::string_view a, std::string_view b) {
  return Utf8ToUtf16(a) < Utf8ToUtf16(b);
}

bool CompressedByKind(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string kind = EngineNameKey(last.substr(dot));
  return std::find(kCompressedKinds.begin(), kCompressedKinds.end(), kind) !=
         kCompressedKinds.end();
}

struct SegmentPacker::Stream {
  z_stream zs{};
};

SegmentPacker::SegmentPacker() : stream_(new Stream) {
  if (deflateInit(&stream_->zs, Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib: deflateInit failed");
}

SegmentPacker::~SegmentPacker() { deflateEnd(&stream_->zs); }

void SegmentPacker::Pack(const std::uint8_t* data, std::size_t size, bool compress,
                         PackedSegment* out) {
  if (size > kPackSegmentSize) throw std::invalid_argument("segment larger than a segment");
  out->adler =
      static_cast<std::uint32_t>(adler32(adler32(0, Z_NULL, 0), data, static_cast<uInt>(size)));
  if (compress && size > 0) {
    z_stream& zs = stream_->zs;
    deflateReset(&zs);
    // Room for one byte less than the input: a stream that needs more does not shrink it.
    out->stored.resize(size - 1);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = out->stored.data();
    zs.avail_out = static_cast<uInt>(out->stored.size());
    if (deflate(&zs, Z_FINISH) == Z_STREAM_END) {
      out->zlib = true;
      out->stored.resize(out->stored.size() - zs.avail_out);
      return;
    }
  }
  out->zlib = false;
  out->stored.assign(data, data + size);
}

}  // namespace xp3
