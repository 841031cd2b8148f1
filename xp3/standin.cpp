// The stand-in archive: a few real-looking demo entries, then pseudo-random filler entries sized so
// the whole archive has exactly the requested length. Everything derives from fixed seeds.
#include <zlib.h>

#include <cstdio>

#include "xp3.h"

namespace xp3 {

namespace {

constexpr std::uint64_t kFillerMax = 1000000;
// The last two fillers take up what the others leave over. This total keeps each of them inside
// one zlib stored block, so their stored size follows their length byte for byte.
constexpr std::int64_t kPairTarget = 24576;
// The compressed index grows or shrinks by a byte or two with the values it records, so the pair's
// total and the split between the two are searched around the estimate until the size is exact.
constexpr std::int64_t kReach = 64;
constexpr std::int64_t kSplits = 32;
// The smallest stand-in holds the demo entries and a pair of fillers this long in all.
constexpr std::int64_t kSmallestPair = 48;

constexpr char kScenario[] =
    u8"; 序章　黄昏的荒原\r\n"
    u8"*start|序章\r\n"
    u8"[cm]\r\n"
    u8"@bg storage=moor_dusk time=1200\r\n"
    u8"@playbgm storage=bgm_wind\r\n"
    u8"风从荒原的尽头吹来，带着枯草和泥土的气味。[l][r]\r\n"
    u8"夕阳正一点一点沉向远方的山脊。[p]\r\n"
    u8"[cm]\r\n"
    u8"@image storage=haruka_smile layer=0 page=fore visible=true left=220 top=40\r\n"
    u8"【晴香】「……你终于来了。」[p]\r\n"
    u8"【晴香】「我还以为，你再也不会回到这里了。」[p]\r\n"
    u8"[cm]\r\n"
    u8"【我】「答应过的事，我一定会做到。」[p]\r\n"
    u8"*choice|选择\r\n"
    u8"[link target=*stay]留下来陪她[endlink][r]\r\n"
    u8"[link target=*leave]独自离开[endlink]\r\n"
    u8"[s]\r\n"
    u8"*stay\r\n"
    u8"[cm]\r\n"
    u8"【晴香】「那么……就一起等到天亮吧。」[p]\r\n"
    u8"@jump storage=chapter1.ks\r\n"
    u8"*leave\r\n"
    u8"[cm]\r\n"
    u8"我没有回头。身后的风声，渐渐远去了。[p]\r\n"
    u8"@jump storage=chapter1.ks target=*alone\r\n";

// The chapter first.ks jumps to. A patch archive's files are found by their bare names at its root,
// so the translated scenarios lie there; a startup.tjs would never run from a patch.
constexpr char kChapterOne[] =
    u8"; 第一章　潮湿的石阶\r\n"
    u8"*start|第一章\r\n"
    u8"[cm]\r\n"
    u8"@bg storage=moor_dawn time=1200\r\n"
    u8"天亮了。晴香靠在石阶上睡着了，肩上落满了露水。[p]\r\n"
    u8"【晴香】「……早安。我没有做梦吧？」[p]\r\n"
    u8"@jump target=*together\r\n"
    u8"*alone|独自一人\r\n"
    u8"[cm]\r\n"
    u8"@bg storage=road_dawn time=1200\r\n"
    u8"荒原上的路比记忆中更长。[p]\r\n"
    u8"*together\r\n"
    u8"[cm]\r\n"
    u8"@playbgm storage=bgm_morning\r\n"
    u8"新的一天开始了。[p]\r\n";

constexpr char kVersion[] = "patch 1.0\r\n";

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

Bytes PseudoRandomBytes(std::uint64_t seed, std::size_t size) {
  Bytes out(size);
  std::uint64_t state = seed;
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t word = SplitMix64(state);
    for (std::size_t b = 0; b < 8 && i + b < size; ++b) {
      out[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
  }
  return out;
}

Bytes TitleLogo() {
  constexpr std::uint32_t kWidth = 64;
  constexpr std::uint32_t kHeight = 32;
  Bytes rgb;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      rgb.push_back(static_cast<std::uint8_t>(90 + y * 5));
      rgb.push_back(static_cast<std::uint8_t>(60 + y * 3 + x / 2));
      rgb.push_back(static_cast<std::uint8_t>(150 - y * 3 + x / 4));
    }
  }
  return EncodePngRgb(kWidth, kHeight, rgb);
}

std::vector<PackedEntry> DemoEntries() {
  const std::string_view version = kVersion;
  const std::vector<Entry> demo = {
      {"first.ks", Utf16LeTextWithBom(kScenario)},
      {"chapter1.ks", Utf16LeTextWithBom(kChapterOne)},
      {"title_logo.png", TitleLogo()},
      {"version.rpf", Bytes(version.begin(), version.end())},
  };
  std::vector<PackedEntry> packed;
  for (const Entry& entry : demo) packed.push_back(PackEntry(entry, Z_BEST_COMPRESSION));
  return packed;
}

PackedEntry Filler(std::uint64_t number, std::int64_t size) {
  char name[32];
  std::snprintf(name, sizeof name, "data%03llu.bin", static_cast<unsigned long long>(number));
  // Random bytes cannot shrink; storing them without trying is exact and fast.
  return PackEntry(
      {name, PseudoRandomBytes(0x5EEDF111E4000000u + number, static_cast<std::size_t>(size))},
      Z_NO_COMPRESSION);
}

// 0, +1, -1, +2, -2, ...
std::int64_t Around(std::int64_t step) { return step % 2 ? (step + 1) / 2 : -(step / 2); }

// Equal lengths would repeat in the index and compress a few bytes better than the split the
// search mostly lands on, throwing the estimate off; a third and two thirds never match.
std::int64_t FirstOfPair(std::int64_t total, std::int64_t split) {
  return total / 3 + Around(split);
}

// Fills `entries` past the demo ones: `count` fillers sharing `fill` bytes, then a pair sharing
// `pair` bytes.
void LayFillers(std::vector<PackedEntry>& entries, std::size_t demoCount, std::uint64_t count,
                std::int64_t fill, std::int64_t pair) {
  entries.resize(demoCount);
  const auto fillers = static_cast<std::int64_t>(count);
  for (std::int64_t i = 0; i < fillers; ++i) {
    const std::int64_t share = fill / fillers + (i < fill % fillers ? 1 : 0);
    entries.push_back(Filler(static_cast<std::uint64_t>(i), share));
  }
  entries.push_back(Filler(count, FirstOfPair(pair, 0)));
  entries.push_back(Filler(count + 1, pair - FirstOfPair(pair, 0)));
}

std::int64_t Shortfall(const std::vector<PackedEntry>& entries, std::uint64_t size) {
  return static_cast<std::int64_t>(size) - static_cast<std::int64_t>(ArchiveSize(entries));
}

}  // namespace

std::uint64_t StandinMinSize() {
  std::vector<PackedEntry> entries = DemoEntries();
  LayFillers(entries, entries.size(), 0, 0, kSmallestPair);
  return ArchiveSize(entries);
}

std::string MakeStandin(std::uint64_t size, Bytes* out) {
  const std::uint64_t smallest = StandinMinSize();
  if (size < smallest) {
    return "size " + std::to_string(size) + " is below the smallest stand-in (" +
           std::to_string(smallest) + " bytes)";
  }
  if (size > kMaxStandinSize) {
    return "size " + std::to_string(size) + " is above the largest stand-in (" +
           std::to_string(kMaxStandinSize) + " bytes)";
  }

  std::vector<PackedEntry> entries = DemoEntries();
  const std::size_t demoCount = entries.size();
  const auto room = static_cast<std::int64_t>(size - smallest);
  std::uint64_t count = 0;
  std::int64_t pair = kSmallestPair + room;
  if (room >= 2 * kPairTarget) {
    count = static_cast<std::uint64_t>((room - kPairTarget + kFillerMax - 1) / kFillerMax);
    pair = kPairTarget;
    std::int64_t fill = room - kPairTarget;
    LayFillers(entries, demoCount, count, fill, pair);
    // Take the fillers' own overhead off their contents so the pair stays near its target.
    fill += Shortfall(entries, size);
    LayFillers(entries, demoCount, count, fill, pair);
  } else {
    LayFillers(entries, demoCount, 0, 0, pair);
  }

  const std::int64_t estimate = pair + Shortfall(entries, size);
  for (std::int64_t step = 0; step <= 2 * kReach; ++step) {
    const std::int64_t total = estimate + Around(step);
    for (std::int64_t split = 0; split < kSplits; ++split) {
      const std::int64_t first = FirstOfPair(total, split);
      const std::int64_t second = total - first;
      if (first < 1 || second < 1) continue;
      entries[entries.size() - 2] = Filler(count, first);
      entries.back() = Filler(count + 1, second);
      if (ArchiveSize(entries) == size) {
        *out = AssembleArchive(entries);
        return "";
      }
    }
  }
  return "no filler lengths make exactly " + std::to_string(size) + " bytes";
}

}  // namespace xp3
