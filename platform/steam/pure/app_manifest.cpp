/*
 * Takes apart Steam's manifests, file names and folder paths, working only on the text handed in.
 * ReadAppManifest empties the result and passes the text to ReadInto, which draws pieces from a
 * Pieces cursor in pairs, a key and then its value or opening brace, and keeps just the depth and
 * a few flags between pairs. The folder path and the prefix path are read from their end
 * backwards, since only the last names matter. App ids from manifests, file names and prefix paths
 * all pass the same IsAppId test.
 */
#include "platform/steam/pure/app_manifest.h"

#include <string.h>

#include "platform/text/pure/ascii_case.h"

namespace {
// Steam's app ids are 32-bit numbers, written without leading zeros.
constexpr size_t kMostAppIdDigits = 10;
// A manifest nests a block or two (its depots, its settings); deeper is no manifest.
constexpr int kDeepestBlock = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length is tested before the first character is read, so an empty id is refused without
// touching the text. A lone "0" is refused just as "0440" is.
bool IsAppId(const char* text, size_t length) {
  if (length == 0 || length > kMostAppIdDigits || text[0] == '0') return false;
  for (size_t i = 0; i < length; ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The pieces of a KeyValues text: strings (quoted, or bare words), braces, its end.
enum class Piece { String, Open, Close, End, Damaged };

// A forward cursor over text it does not own, which must outlive it. Reads are checked against
// end_, so the text needs no terminator.
class Pieces {
 public:
  Pieces(const char* text, size_t size) : at_(text), end_(text + size) {}

  // Braces and the end leave `string` as it was; a damaged piece leaves in it what came before the
  // text ran out.
  Piece Next(Text& string) {
    SkipBlanksAndComments();
    if (at_ == end_) return Piece::End;
    const char c = *at_;
    if (c == '{' || c == '}') {
      ++at_;
      return c == '{' ? Piece::Open : Piece::Close;
    }
    string = Text();
    return c == '"' ? Quoted(string) : Bare(string);
  }

 private:
  bool CommentStarts() const { return end_ - at_ >= 2 && at_[0] == '/' && at_[1] == '/'; }

  void SkipBlanksAndComments() {
    for (;;) {
      while (at_ < end_ && IsBlank(*at_)) ++at_;
      if (!CommentStarts()) return;
      while (at_ < end_ && *at_ != '\n') ++at_;
    }
  }

  // Escapes as Steam writes them: \\, \", \n and \t; any other backslash stands for itself.
  Piece Quoted(Text& string) {
    for (++at_; at_ < end_; ++at_) {
      char c = *at_;
      if (c == '"') {
        ++at_;
        return Piece::String;
      }
      if (c == '\\' && end_ - at_ >= 2) {
        const char escaped = at_[1];
        const char meant = escaped == 'n'                      ? '\n'
                           : escaped == 't'                    ? '\t'
                           : escaped == '\\' || escaped == '"' ? escaped
                                                               : '\0';
        if (meant) {
          c = meant;
          ++at_;
        }
      }
      string.Append(&c, 1);
    }
    return Piece::Damaged;  // unterminated
  }

  Piece Bare(Text& string) {
    const char* start = at_;
    // A word also ends where a comment starts: a//b gives a, while a/b stays whole. Next has
    // already ruled out each of these stops for the first character, so the word has at least one.
    while (at_ < end_ && !IsBlank(*at_) && *at_ != '"' && *at_ != '{' && *at_ != '}' &&
           !CommentStarts())
      ++at_;
    string.Append(start, static_cast<size_t>(at_ - start));
    return Piece::String;
  }

  const char* at_;
  const char* end_;
};

const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// A value of the AppState block's own, once: a second is no manifest.
bool TakeOnce(Text& value, bool& taken, Text& string) {
  // The flag, not an empty value, records the first one, so "appid" "" followed by another appid
  // is still a duplicate.
  if (taken) return false;
  taken = true;
  value = static_cast<Text&&>(string);
  return true;
}
}  // namespace

namespace {
bool ReadInto(const char* text, size_t size, AppManifest& manifest) {
  // A zero byte would end the c_str() comparisons below early, and a longer key could then pass
  // for "appid".
  if (size > kMostAppManifestBytes || memchr(text, '\0', size)) return false;
  const size_t markLength = sizeof kUtf8ByteOrderMark - 1;
  if (size >= markLength && memcmp(text, kUtf8ByteOrderMark, markLength) == 0) {
    text += markLength;
    size -= markLength;
  }
  Pieces pieces(text, size);
  int depth = 0;
  int appStates = 0;
  bool inAppState = false, appIdTaken = false, installDirTaken = false;
  Text key, string;
  for (;;) {
    const Piece keyPiece = pieces.Next(key);
    if (keyPiece == Piece::End) break;
    if (keyPiece == Piece::Close) {
      if (depth == 0) return false;
      if (--depth == 0) inAppState = false;
      continue;
    }
    if (keyPiece != Piece::String) return false;
    const Piece valuePiece = pieces.Next(string);
    // Worked out before an opening brace raises the depth, so it tells where the key stands: 1 is
    // directly inside AppState, while an appid in a block within it is at 2 and is skipped.
    const bool ownKey = inAppState && depth == 1;
    if (valuePiece == Piece::Open) {
      if (++depth > kDeepestBlock) return false;
      if (depth == 1 && SameIgnoringAsciiCase(key.c_str(), "AppState")) {
        inAppState = true;
        ++appStates;
      }
      // A block where the manifest's own value belongs is no manifest.
      if (ownKey && (SameIgnoringAsciiCase(key.c_str(), "appid") ||
                     SameIgnoringAsciiCase(key.c_str(), "installdir")))
        return false;
      continue;
    }
    if (valuePiece != Piece::String) return false;
    if (!ownKey) continue;
    if (SameIgnoringAsciiCase(key.c_str(), "appid") &&
        !TakeOnce(manifest.appId, appIdTaken, string))
      return false;
    if (SameIgnoringAsciiCase(key.c_str(), "installdir") &&
        !TakeOnce(manifest.installDir, installDirTaken, string))
      return false;
  }
  // A missing appid is accepted, but one given as an empty string fails IsAppId.
  return depth == 0 && appStates == 1 && !manifest.installDir.empty() &&
         (!appIdTaken || IsAppId(manifest.appId.c_str(), manifest.appId.length()));
}
}  // namespace

bool ReadAppManifest(const char* text, size_t size, AppManifest& manifest) {
  manifest = AppManifest();
  if (ReadInto(text, size, manifest)) return true;
  manifest = AppManifest();  // nothing of a damaged one
  return false;
}

namespace {
// `asciiName` must be lower case, as only `name` is lowered. Characters above 0x7F are refused
// before the cast, which could turn U+0163 into 'c'.
bool IsNamed(const wchar_t* name, size_t length, const char* asciiName) {
  for (size_t i = 0; i < length; ++i, ++asciiName) {
    if (!*asciiName || name[i] > 0x7F || LowerAscii(static_cast<char>(name[i])) != *asciiName)
      return false;
  }
  return !*asciiName;
}
}  // namespace

bool PlaceInSteamLibrary(const wchar_t* folder, LibraryPlace& place) {
  size_t end = 0;
  while (folder[end]) ++end;
  while (end > 0 && folder[end - 1] == L'\\') --end;
  // The last three names, from the folder's own back.
  size_t starts[3], ends[3];
  for (int i = 0; i < 3; ++i) {
    size_t start = end;
    while (start > 0 && folder[start - 1] != L'\\') --start;
    // An empty name comes from a doubled separator. A name starting at 0 has no separator before
    // it, and start - 1 would wrap around.
    if (start == end || start == 0) return false;
    starts[i] = start;
    ends[i] = end;
    end = start - 1;
  }
  if (!IsNamed(folder + starts[1], ends[1] - starts[1], "common") ||
      !IsNamed(folder + starts[2], ends[2] - starts[2], "steamapps"))
    return false;
  // For D:\S\steamapps\common\Game the names start at 22, 15 and 5, giving a steamAppsLength of
  // 15, a folderStart of 22 and a folderLength of 4.
  place = {starts[1], starts[0], ends[0] - starts[0]};
  return true;
}

Text AppIdOfManifestName(const char* name) {
  const char kStart[] = "appmanifest_";
  const char kEnding[] = ".acf";
  const size_t startLength = sizeof kStart - 1, endingLength = sizeof kEnding - 1;
  const size_t length = strlen(name);
  // The length test comes first because the subtractions below rely on it; it leaves at least one
  // character for the id.
  if (length <= startLength + endingLength || !SameIgnoringAsciiCase(name, kStart, startLength) ||
      !SameIgnoringAsciiCase(name + length - endingLength, kEnding, endingLength))
    return Text();
  const char* digits = name + startLength;
  const size_t digitCount = length - startLength - endingLength;
  return IsAppId(digits, digitCount) ? static_cast<Text&&>(Text().Append(digits, digitCount))
                                     : Text();
}

Text AppIdOfCompatDataPath(const char* value) {
  const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
  size_t end = strlen(value);
  while (end > 0 && isSeparator(value[end - 1])) --end;
  size_t idStart = end;
  while (idStart > 0 && !isSeparator(value[idStart - 1])) --idStart;
  if (idStart == 0 || !IsAppId(value + idStart, end - idStart)) return Text();
  const char kFolder[] = "compatdata";
  const size_t folderLength = sizeof kFolder - 1;
  const size_t folderEnd = idStart - 1;  // at its separator
  // The folder must be a whole name: compatdata/440 passes with nothing before it,
  // mycompatdata/440 does not. In /s/compatdata/440/ the id starts at 14 and folderEnd is 13, so
  // the name starts at 3 and the separator is looked for at 2.
  if (folderEnd < folderLength ||
      !SameIgnoringAsciiCase(value + folderEnd - folderLength, kFolder, folderLength) ||
      (folderEnd > folderLength && !isSeparator(value[folderEnd - folderLength - 1])))
    return Text();
  return static_cast<Text&&>(Text().Append(value + idStart, end - idStart));
}
