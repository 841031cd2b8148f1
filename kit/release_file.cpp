#include "release_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "base/file_bytes.h"
#include "format/forum_address.h"
#include "format/originals_record_lines.h"
#include "format/release_layout.h"
#include "input_file.h"
#include "json_mistakes.h"
#include "release_keys.h"
#include "windows_names.h"

namespace {
using nlohmann::json;

// Limits in characters (code points). A title or caption longer than its limit no longer fits the
// window's title bar; a box text longer than its limit is a page, not a message.
constexpr size_t kTitleLimit = 100;
constexpr size_t kCaptionLimit = 100;
constexpr size_t kBoxTextLimit = 1000;
constexpr size_t kVersionTextLimit = 200;
constexpr size_t kTimestampUrlLimit = 500;
constexpr size_t kEditionNameLimit = 100;
// A key longer than this is shown cut short in a fault: it is no key of the release file anyway.
constexpr size_t kShownKeyLimit = 100;
// Objects and lists within each other: a release file has three (editions, an edition's keys).
constexpr size_t kNestingLimit = 20;

// What a string's value must be: the fault in it, or empty when it is sound.
using Rule = std::function<std::string(const std::string&)>;

std::string Dotted(const std::string& prefix, const std::string& key) {
  return prefix.empty() ? key : prefix + "." + key;
}

// A list's item as a fault names it, counted from 1: "files[1]".
std::string ItemKey(const std::string& list, size_t index) {
  return list + "[" + std::to_string(index + 1) + "]";
}

// A key as a fault names it: on one line, and cut short past kShownKeyLimit characters.
std::string ShownKey(const std::string& key) {
  std::string shown = OneLine(key);
  size_t characters = 0, cut = std::string::npos;
  for (size_t i = 0; i < shown.size(); ++i) {
    if ((static_cast<unsigned char>(shown[i]) & 0xC0) == 0x80) continue;
    if (characters == kShownKeyLimit) cut = i;
    ++characters;
  }
  if (cut == std::string::npos) return shown;
  return shown.substr(0, cut) + "… (" + std::to_string(characters) + " characters)";
}

std::string TypeName(const json& value) {
  const std::string name = value.type_name();
  if (value.is_null()) return name;
  return (name[0] == 'a' || name[0] == 'o' ? "an " : "a ") + name;
}

// Unicode's white space.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string TextFault(const std::string& text, size_t limit, bool linesAllowed) {
  const std::u32string characters = CodePoints(text);
  if (characters.empty()) return "is empty";
  if (std::all_of(characters.begin(), characters.end(), IsWhiteSpace)) {
    return "is only white space";
  }
  for (const char32_t c : characters) {
    if (!IsControlCharacter(c) || (linesAllowed && c == U'\n')) continue;
    return "contains a control character (" + CodePointName(c) + ")" +
           (linesAllowed ? "; a line break (\\n) is the only one it may hold"
                         : "; it must be one line of text");
  }
  if (characters.size() > limit) {
    return "is " + std::to_string(characters.size()) + " characters long, over the limit of " +
           std::to_string(limit);
  }
  return "";
}

Rule TextRule(size_t limit, bool linesAllowed = false) {
  return [=](const std::string& text) { return TextFault(text, limit, linesAllowed); };
}

// A name the program installs or is looked for under; `extension` empty: any. `written`: the
// program writes a file of that name, first under a longer temporary name.
Rule NameRule(std::string extension, bool written = false) {
  return [=](const std::string& name) {
    std::string fault = BareFileNameFault(name);
    if (fault.empty() && !extension.empty() && !HasExtension(name, extension)) {
      fault = "must be a name ending in " + extension;
    }
    if (fault.empty() && written) fault = WrittenNameFault(name);
    return fault;
  };
}

// A name in "files": the program writes the file at its last level; it makes the folders.
std::string FileNameFault(const std::string& name) {
  const std::string fault = NameBelowFolderFault(name);
  if (!fault.empty()) return fault;
  const std::vector<std::string> levels = NameLevels(name);
  const std::string written = WrittenNameFault(levels.back());
  if (written.empty() || levels.size() == 1) return written;
  return "has the file name \"" + levels.back() + "\", which " + written;
}

// The longest record of originals the release can write: every file kept and written, and every
// folder of their names made, formatted as the program formats it.
size_t LongestOriginalsRecord(const std::vector<std::string>& payloadNames) {
  const unsigned char digest[kDigestSize] = {};
  size_t bytes = 0;
  std::set<std::u32string> folders;
  for (const std::string& name : payloadNames) {
    for (const char* fact : {kRecordKept, kRecordWrote})
      bytes += FormatRecordFileLine(nullptr, fact, digest, name.data(), name.size());
    for (size_t end = name.find('\\'); end != std::string::npos; end = name.find('\\', end + 1)) {
      if (folders.insert(FoldedFileName(name.substr(0, end))).second)
        bytes += FormatRecordMadeLine(nullptr, name.data(), end);
    }
  }
  return bytes;
}

// The program hands the forum's address to the shell: format/forum_address.h says what it may be,
// for the kit and the program alike.
std::string ForumFault(const std::string& address) {
  const ForumAddressCheck check = CheckForumAddress(address.c_str());
  const std::string example = "e.g. https://bbs.example.org/forum.php?mod=viewthread&tid=123";
  const auto character = [&] {
    return "character " + std::to_string(CodePoints(address.substr(0, check.at)).size() + 1);
  };
  switch (check.fault) {
    case ForumAddressFault::kNone:
      return address.find('\0') == std::string::npos ? "" : "contains a zero byte";
    case ForumAddressFault::kEmpty:
      return "is empty";
    case ForumAddressFault::kTooLong:
      return "is " + std::to_string(CodePoints(address).size()) +
             " characters long, over the limit of " + std::to_string(kMostForumAddressBytes);
    case ForumAddressFault::kScheme:
      return "does not start with http:// or https:// (the program opens no other kind of "
             "address), " +
             example;
    case ForumAddressFault::kHost:
      return "has no sound host name at " + character() +
             " (letters, digits, hyphens and dots, e.g. bbs.example.org)";
    case ForumAddressFault::kUserPart:
      return "holds a user part (an @ before the host, at " + character() +
             "), which could show one host and open another";
    case ForumAddressFault::kPort:
      return "has a port that is not a number from 1 to 65535 (at " + character() + ")";
    case ForumAddressFault::kCharacter: {
      const std::u32string rest = CodePoints(address.substr(check.at));
      const char32_t c = rest.empty() ? U'\0' : rest[0];
      const std::string shown =
          c == U' ' ? "a blank (U+0020)"
          : c > U' ' && c < 0x7F
              ? "'" + std::string(1, static_cast<char>(c)) + "' (" + CodePointName(c) + ")"
              : CodePointName(c);
      return "contains " + shown + " at " + character() +
             ", which an address here cannot hold: blanks, quotes, <>\\^`{|}, control characters "
             "and characters outside ASCII are refused; write them as %XX";
    }
    case ForumAddressFault::kPercent:
      return "has a % at " + character() +
             " that two hexadecimal digits do not follow (write %25 for a % itself)";
  }
  return "";
}

// What follows "http://" or "https://"; nullopt when `address` starts with neither.
std::optional<std::string> AfterWebScheme(const std::string& address) {
  for (const std::string scheme : {"http://", "https://"}) {
    if (address.compare(0, scheme.size(), scheme) == 0) return address.substr(scheme.size());
  }
  return std::nullopt;
}

// The address is handed to the signing tool as one argument of a command line.
std::string TimestampUrlFault(const std::string& url) {
  if (url.empty()) return "is empty; leave the key out for no time stamp";
  const std::u32string characters = CodePoints(url);
  if (characters.size() > kTimestampUrlLimit) {
    return "is " + std::to_string(characters.size()) + " characters long, over the limit of " +
           std::to_string(kTimestampUrlLimit);
  }
  const std::optional<std::string> rest = AfterWebScheme(url);
  if (!rest || rest->empty()) return "is not an http:// or https:// address";
  for (const char32_t c : characters) {
    if (c <= U' ' || c >= 0x7F || c == U'"' || c == U'\'' || c == U'`') {
      return "contains " + CodePointName(c) +
             ", which an address here cannot hold (spaces, quotes, control characters and "
             "characters outside ASCII are refused)";
    }
  }
  return "";
}

// Four dot-separated numbers, each 0..65535: "1.0.0.0".
// A SHA-256 as 64 hexadecimal digits, in either case.
std::string DigestFault(const std::string& text) {
  const bool hex = std::all_of(text.begin(), text.end(),
                               [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  if (text.size() == 64 && hex) return "";
  return "is not a SHA-256: 64 hexadecimal digits expected, e.g. the output of sha256sum";
}

std::optional<std::array<std::uint16_t, 4>> ParseVersionNumber(const std::string& text) {
  std::array<std::uint16_t, 4> number{};
  size_t part = 0, start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    const size_t end = dot == std::string::npos ? text.size() : dot;
    if (part == number.size() || end == start || end - start > 5) return std::nullopt;
    unsigned long value = 0;
    for (size_t i = start; i < end; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    if (value > 65535) return std::nullopt;
    number[part++] = static_cast<std::uint16_t>(value);
    if (end == text.size()) break;
    start = end + 1;
  }
  if (part != number.size()) return std::nullopt;
  return number;
}

std::string VersionNumberFault(const std::string& text) {
  if (ParseVersionNumber(text)) return "";
  return "is not four dot-separated numbers from 0 to 65535, e.g. \"1.0.0.0\"";
}

// Case, hyphens and underscores aside, as a mistyped key is most often off by them.
std::string FoldedKey(const std::string& key) {
  std::string folded;
  for (const char c : key) {
    if (c == '_' || c == '-' || c == ' ') continue;
    folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return folded;
}

// Edits of one letter, and swaps of two neighbours, that turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> distance(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) distance[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) distance[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      distance[i][j] = std::min(
          {distance[i - 1][j] + 1, distance[i][j - 1] + 1, distance[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        distance[i][j] = std::min(distance[i][j], distance[i - 2][j - 2] + 1);
      }
    }
  }
  return distance[a.size()][b.size()];
}

std::string UnknownKeyFault(const std::string& key, const std::vector<std::string>& known) {
  std::string fault = "is not a known key, likely a typo";
  const std::string folded = FoldedKey(key);
  const std::string* nearest = nullptr;
  size_t nearestDistance = 0;
  for (const std::string& candidate : known) {
    const std::string foldedCandidate = FoldedKey(candidate);
    // Close: a third of the known key's letters changed at most. Lengths further apart than
    // that are never close, and are not compared: an unknown key may be megabytes long.
    const size_t close = std::max<size_t>(1, foldedCandidate.size() / 3);
    const size_t lengthApart = folded.size() > foldedCandidate.size()
                                   ? folded.size() - foldedCandidate.size()
                                   : foldedCandidate.size() - folded.size();
    if (lengthApart > close) continue;
    const size_t distance = EditDistance(folded, foldedCandidate);
    if (distance <= close && (!nearest || distance < nearestDistance)) {
      nearest = &candidate;
      nearestDistance = distance;
    }
  }
  if (nearest) return fault + "; did you mean \"" + *nearest + "\"?";
  fault += " (the keys here are";
  for (size_t i = 0; i < known.size(); ++i) fault += (i == 0 ? " " : ", ") + known[i];
  return fault + ")";
}

// "line L, column C" of the byte at `offset`, columns counted in characters.
std::string PlaceOf(const std::string& text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') ++line, lineStart = i + 1;
  }
  const std::string byteOrderMark = "\xEF\xBB\xBF";
  if (lineStart == 0 && text.compare(0, 3, byteOrderMark) == 0 && offset >= 3) lineStart = 3;
  size_t column = 1;
  for (size_t i = lineStart; i < offset; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The reason nlohmann gives for a parse error, without what it last read: raw bytes of the file
// that need not be printable.
std::string ParseErrorReason(const json::exception& error) {
  std::string reason = error.what();
  const size_t head = reason.find(": ", reason.find("parse error"));
  if (head != std::string::npos) reason.erase(0, head + 2);
  const size_t lastRead = reason.find("; last read: '");
  if (lastRead != std::string::npos) {
    const size_t expected = reason.rfind("'; expected");
    const size_t end =
        expected != std::string::npos && expected > lastRead ? expected + 1 : reason.size();
    reason.erase(lastRead, end - lastRead);
  }
  return OneLine(reason);
}

// Where the text first opens an object or a list more than `limit` deep: its offset, or npos.
// Each level costs the reader memory and time.
size_t OverNesting(const std::string& text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return i;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return std::string::npos;
}

// The keys whose values are paths or file names, where a backslash is most often meant as one.
bool IsPathOrNameKey(const std::string& key) {
  static const std::set<std::string> top = {
      release_key::kArchive, release_key::kGameExecutable, release_key::kPicture,
      release_key::kIcon,    release_key::kArchiveName,    release_key::kGameExecutableName,
      release_key::kMarker,  release_key::kOutput,         release_key::kOriginalsFolder};
  if (top.count(key)) return true;
  const std::string signing = std::string(release_key::kSigning) + ".";
  if (key == signing + release_key::kPkcs12 || key == signing + release_key::kPasswordFile)
    return true;
  const std::string files = std::string(release_key::kFiles) + "[";
  const size_t dot = key.find("].");
  if (key.compare(0, files.size(), files) != 0 || dot == std::string::npos) return false;
  const std::string item = key.substr(files.size(), dot - files.size());
  const std::string field = key.substr(dot + 2);
  return !item.empty() && item.find_first_not_of("0123456789") == std::string::npos &&
         (field == release_key::kFileSource || field == release_key::kFileName);
}

// A mistake of the text, at its place: for the file as a whole, or for the key it lies in.
ReleaseFileFault MistakeFault(const std::string& text, const JsonMistake& mistake) {
  const std::string place = PlaceOf(text, mistake.offset);
  if (mistake.key.empty())
    return {"", "the release file is not valid JSON: " + place + ": " + mistake.what};
  return {ShownKey(mistake.key), place + ": " + mistake.what};
}

// Builds the document as nlohmann's own parser does (a key given twice keeps its last value) and
// notes what that parser does not tell: the keys given more than once, dotted as the faults name
// them ("version.product", "editions[2].name"), and where the text is at fault.
class DocumentBuilder {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  DocumentBuilder(const std::string& text, std::vector<std::string>* repeated)
      : text_(text), repeated_(repeated) {}

  json root;
  // Empty while the text is sound; else the one fault that stopped the parse.
  ReleaseFileFault fault;

  bool null() { return Place(nullptr); }
  bool boolean(bool value) { return Place(value); }
  bool number_integer(number_integer_t value) { return Place(value); }
  bool number_unsigned(number_unsigned_t value) { return Place(value); }
  bool number_float(number_float_t value, const string_t&) { return Place(value); }
  bool string(string_t& value) { return Place(std::move(value)); }
  bool binary(binary_t& value) { return Place(json::binary(std::move(value))); }

  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(string_t& key) {
    Container& object = open_.back();
    object.lastKey = key;
    if (!object.keys.insert(key).second) {
      const std::string dotted = Dotted(object.path, key);
      if (reported_.insert(dotted).second) repeated_->push_back(dotted);
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string& token, const json::exception& error) {
    // nlohmann's position is just past the byte at fault.
    std::string place = PlaceOf(text_, position == 0 ? 0 : position - 1);
    // 406: a number too large for a double, which JSON itself allows; shown where it starts.
    if (error.id == 406) place = PlaceOf(text_, position - std::min(position, token.size()));
    if (error.id == 406 && !open_.empty()) {
      fault = {ShownKey(ValuePath()), "is a number too large to read (" + place + ")"};
    } else if (error.id == 406) {
      fault = {"", "the release file holds a number too large to read: " + place};
    } else {
      fault = {"", "the release file is not valid JSON: " + place + ": " + ParseErrorReason(error)};
    }
    return false;
  }

 private:
  struct Container {
    json* value;
    std::string path;
    std::set<std::string> keys;
    std::string lastKey;
  };

  // The dotted path of the value being read; "" at the top.
  std::string ValuePath() const {
    if (open_.empty()) return "";
    const Container& parent = open_.back();
    if (parent.value->is_object()) return Dotted(parent.path, parent.lastKey);
    return parent.path + "[" + std::to_string(parent.value->size() + 1) + "]";
  }

  json* Insert(json value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    json& parent = *open_.back().value;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    json& slot = parent[open_.back().lastKey];
    slot = std::move(value);
    return &slot;
  }

  bool Place(json value) {
    Insert(std::move(value));
    return true;
  }

  bool Open(json container) {
    std::string path = ValuePath();
    json* placed = Insert(std::move(container));
    open_.push_back({placed, std::move(path), {}, {}});
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  const std::string& text_;
  std::vector<std::string>* repeated_;
  std::vector<Container> open_;
  std::set<std::string> reported_;
};

// A name in the game's folder that the release installs, looks for or keeps originals in: no
// other of them may equal it or a folder it lies in.
struct InstalledName {
  std::string key, value;
  bool given;   // by this file, not the base
  bool folder;  // the folder of kept originals, which nothing installed may lie in
};

// What removal does to a file installation wrote.
std::string RemovalFault(const std::string& removal) {
  if (removal == release_key::kRemovalDelete || removal == release_key::kRemovalKeep) return "";
  return std::string("must be \"") + release_key::kRemovalDelete +
         "\" (removal deletes the file) or \"" + release_key::kRemovalKeep + "\" (it stays)";
}

class Reader {
 public:
  Reader(std::filesystem::path folder, bool everyKeyRequired)
      : folder_(std::move(folder)), required_(everyKeyRequired) {}

  std::vector<ReleaseFileFault> faults;
  // The keys left out that took the base's values, dotted, in the order they are read.
  std::vector<std::string> defaulted;

  void Fault(const std::string& key, std::string fault) {
    faults.push_back({ShownKey(key), std::move(fault)});
  }

  void ReadTop(const json& root, ReleaseSpec* spec) {
    ReadCarriedPath(root, release_key::kArchive,
                    "name the patch's archive (.xp3) the release installs, or write \"archive\": "
                    "null for a release without one",
                    &spec->archive);
    const bool archiveCarried = Carried(root, release_key::kArchive);
    // Without an archive its name names nothing: it is neither required nor compared.
    ReadName(root, release_key::kArchiveName, ".xp3", &spec->archiveName, archiveCarried,
             archiveCarried);
    ReadCarriedPath(root, release_key::kGameExecutable,
                    "name the game program the patch installs, or write \"game_executable\": "
                    "null to keep the player's own",
                    &spec->gameExecutable);
    const bool gameCarried = Carried(root, release_key::kGameExecutable);
    // The game's program is named either way: the editions are its, and nothing else may take
    // its name.
    ReadName(root, release_key::kGameExecutableName, ".exe", &spec->gameExecutableName, true,
             gameCarried);
    ReadName(root, release_key::kMarker, "", &spec->marker);
    ReadString(root, "", release_key::kTitle, required_, TextRule(kTitleLimit), &spec->title);
    ReadString(root, "", release_key::kMissingFolderText, required_, TextRule(kBoxTextLimit, true),
               &spec->missingFolderText);
    ReadString(root, "", release_key::kNoticeText, required_, TextRule(kBoxTextLimit, true),
               &spec->noticeText);
    ReadString(root, "", release_key::kNoticeCaption, required_, TextRule(kCaptionLimit),
               &spec->noticeCaption);
    ReadString(root, "", release_key::kForum, required_, ForumFault, &spec->forum);
    ReadPath(root, "", release_key::kPicture, required_, &spec->picture);
    ReadPath(root, "", release_key::kIcon, required_, &spec->icon);
    ReadVersion(root, &spec->version);
    ReadName(root, release_key::kOutput, ".exe", &spec->output);
    ReadSigning(root, &spec->signing);
    ReadEditions(root, &spec->editions);
    ReadKeepOriginals(root, &spec->keepOriginals);
    const std::size_t carried = (archiveCarried ? 1 : 0) + (gameCarried ? 1 : 0);
    if (ReadFiles(root, archiveCarried, gameCarried, &spec->files) && carried == 0 &&
        spec->files.empty()) {
      Fault(release_key::kFiles,
            "is empty and archive and game_executable are null: a release carries at least one "
            "file");
    }
    ReadOriginalsFolder(root, spec);
    ReportUnknownKeys(root, "", release_key::kTopKeys);
    ReportSameNames();
    if (spec->keepOriginals) ReportRecordBound(*spec, archiveCarried, gameCarried);
  }

 private:
  // The value at `key`; nullptr when the key is left out, a fault when it is `required`.
  const json* Find(const json& object, const std::string& prefix, const std::string& key,
                   bool required) {
    const auto found = object.find(key);
    if (found != object.end()) return &*found;
    if (required) Fault(Dotted(prefix, key), "is missing");
    return nullptr;
  }

  // The string at `key` when it is given and keeps `rule`.
  std::optional<std::string> String(const json& object, const std::string& prefix,
                                    const std::string& key, bool required, const Rule& rule) {
    const json* value = Find(object, prefix, key, required);
    if (!value) return std::nullopt;
    if (!value->is_string()) {
      Fault(Dotted(prefix, key), "must be a string, not " + TypeName(*value));
      return std::nullopt;
    }
    std::string text = value->get<std::string>();
    std::string fault = rule(text);
    if (!fault.empty()) {
      Fault(Dotted(prefix, key), std::move(fault));
      return std::nullopt;
    }
    return text;
  }

  // Leaves `*target` as it is when the key is left out or its value is at fault.
  void ReadString(const json& object, const std::string& prefix, const std::string& key,
                  bool required, const Rule& rule, std::string* target) {
    NoteDefault(object, prefix, key, !target->empty());
    if (std::optional<std::string> text = String(object, prefix, key, required, rule)) {
      *target = std::move(*text);
    }
  }

  // The absolute path of an existing file, named relative to the release file's folder.
  std::optional<std::filesystem::path> Path(const json& object, const std::string& prefix,
                                            const std::string& key, bool required) {
    const std::optional<std::string> text = String(
        object, prefix, key, required,
        [](const std::string& text) -> std::string { return text.empty() ? "is empty" : ""; });
    if (!text) return std::nullopt;
    std::filesystem::path path = std::filesystem::u8path(*text);
    if (path.is_relative()) path = folder_ / path;
    path = path.lexically_normal();
    // The path as the file gives it may hold a line break.
    const std::string shown = OneLine(path.u8string());
    // Opened, not only looked at, so that it is judged as it will be read.
    const InputFile file(path);
    using Refusal = InputFile::Refusal;
    const std::string at = Dotted(prefix, key);
    switch (file.refusal()) {
      case Refusal::kNone:
        return path;
      case Refusal::kMissing:
        Fault(at, "names a file that does not exist: " + shown);
        break;
      case Refusal::kFolder:
        Fault(at, "names a folder, not a file: " + shown);
        break;
      case Refusal::kPipe:
        Fault(at, "names a pipe, not a file: " + shown);
        break;
      case Refusal::kDevice:
        Fault(at, "names a device, not a file: " + shown);
        break;
      case Refusal::kSocket:
      case Refusal::kOtherKind:
        Fault(at, "names something other than a file: " + shown);
        break;
      case Refusal::kUnreadable:
        Fault(at, "names a file that cannot be read: " + shown + ": " + file.Fault());
        break;
    }
    return std::nullopt;
  }

  void ReadPath(const json& object, const std::string& prefix, const std::string& key,
                bool required, std::filesystem::path* target) {
    NoteDefault(object, prefix, key, !target->empty());
    if (std::optional<std::filesystem::path> path = Path(object, prefix, key, required)) {
      *target = std::move(*path);
    }
  }

  // A file the release may do without: null here means none. Named in every release file, base
  // or not, so that no release installs this game's files over a player's unasked.
  void ReadCarriedPath(const json& root, const std::string& key, const std::string& whatToWrite,
                       std::optional<std::filesystem::path>* target) {
    const auto value = root.find(key);
    if (value == root.end()) {
      Fault(key, "not given; " + whatToWrite);
      return;
    }
    if (value->is_null()) {
      target->reset();
      return;
    }
    if (std::optional<std::filesystem::path> path = Path(root, "", key, true)) {
      *target = std::move(*path);
    }
  }

  // Whether the release carries the file: not null here. Left out it is at fault, and taken as
  // carried so that only that one fault is told of it.
  static bool Carried(const json& root, const std::string& key) {
    const auto found = root.find(key);
    return found == root.end() || !found->is_null();
  }

  // A key left out that took the base's value, where the base has one.
  void NoteDefault(const json& object, const std::string& prefix, const std::string& key,
                   bool baseHasIt) {
    if (!required_ && baseHasIt && !object.contains(key)) defaulted.push_back(Dotted(prefix, key));
  }

  // `used`: the name names a file of the release; else it is only checked where given.
  // `written`: the program writes the file.
  void ReadName(const json& root, const std::string& key, const std::string& extension,
                std::string* target, bool used = true, bool written = false) {
    const bool given = root.contains(key);
    if (used) NoteDefault(root, "", key, !target->empty());
    // A base without the name (it carried no such file) does not give it either.
    const bool required = used && (required_ || target->empty());
    const std::optional<std::string> name =
        String(root, "", key, required, NameRule(extension, written));
    // A name over the base's, too long for a file the program writes now, is at fault all the same.
    if (!given && written && !target->empty()) {
      const std::string fault = WrittenNameFault(*target);
      if (!fault.empty()) Fault(key, fault);
    }
    if (name) *target = *name;
    // A faulty or missing name has its fault already; it is not compared with the others.
    if (used && (name || (!given && !required))) names_.push_back({key, *target, given, false});
  }

  // Checked either way; compared with the other names only where originals are kept.
  void ReadOriginalsFolder(const json& root, ReleaseSpec* spec) {
    const bool given = root.contains(release_key::kOriginalsFolder);
    NoteDefault(root, "", release_key::kOriginalsFolder, !spec->originalsFolder.empty());
    const std::optional<std::string> name =
        String(root, "", release_key::kOriginalsFolder, false, NameRule(""));
    if (name) spec->originalsFolder = *name;
    if (spec->keepOriginals && (name || !given) && !spec->output.empty())
      names_.push_back({release_key::kOriginalsFolder, OriginalsFolderOf(*spec), given, true});
  }

  // Never required; given, the list replaces the base's. False when it is at fault.
  bool ReadFiles(const json& root, bool archiveCarried, bool gameCarried,
                 std::vector<PayloadFile>* files) {
    const auto list = root.find(release_key::kFiles);
    const bool given = list != root.end();
    NoteDefault(root, "", release_key::kFiles, !files->empty());
    if (given && !ReadFileList(*list, archiveCarried, gameCarried, files)) return false;
    for (std::size_t i = 0; i < files->size(); ++i)
      names_.push_back({ItemKey(release_key::kFiles, i) + "." + release_key::kFileName,
                        (*files)[i].name, given, false});
    return true;
  }

  bool ReadFileList(const json& list, bool archiveCarried, bool gameCarried,
                    std::vector<PayloadFile>* files) {
    if (!list.is_array()) {
      Fault(release_key::kFiles,
            "must be a list of {\"source\": ..., \"name\": ..., \"removal\": ...}, not " +
                TypeName(list));
      return false;
    }
    // Checked before its items, each of which opens a file.
    const std::size_t beside = (archiveCarried ? 1 : 0) + (gameCarried ? 1 : 0);
    if (list.size() + beside > kMaxPayloads) {
      const char* others = archiveCarried && gameCarried ? "the archive and the game executable"
                           : archiveCarried              ? "the archive"
                                                         : "the game executable";
      Fault(
          release_key::kFiles,
          "holds " + std::to_string(list.size()) + " files" +
              (beside ? ", with " + std::string(others) + " " + std::to_string(list.size() + beside)
                      : std::string()) +
              ", over the limit of " + std::to_string(kMaxPayloads) + " a release can carry");
      return false;
    }
    std::vector<PayloadFile> read;
    bool sound = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& item = list[i];
      const std::string prefix = ItemKey(release_key::kFiles, i);
      if (!item.is_object()) {
        Fault(prefix, "must be an object {\"source\": ..., \"name\": ..., \"removal\": ...}, not " +
                          TypeName(item));
        sound = false;
        continue;
      }
      const std::optional<std::filesystem::path> source =
          Path(item, prefix, release_key::kFileSource, true);
      const std::optional<std::string> name =
          String(item, prefix, release_key::kFileName, true, FileNameFault);
      const std::optional<std::string> removal =
          String(item, prefix, release_key::kFileRemoval, false, RemovalFault);
      ReportUnknownKeys(item, prefix, release_key::kFileKeys);
      if (!source || !name || (!removal && item.contains(release_key::kFileRemoval))) {
        sound = false;
        continue;
      }
      // Stored as Windows writes it.
      std::string stored;
      for (const std::string& level : NameLevels(*name))
        stored += (stored.empty() ? "" : "\\") + level;
      read.push_back({*source, stored,
                      removal == std::optional<std::string>(release_key::kRemovalKeep)
                          ? Removal::kKeep
                          : Removal::kDelete});
    }
    if (sound) *files = std::move(read);
    return sound;
  }

  void ReadVersion(const json& root, VersionInfo* version) {
    NoteDefault(root, "", release_key::kVersion, true);
    const json* object = Find(root, "", release_key::kVersion, required_);
    if (!object) return;
    if (!object->is_object()) {
      Fault(release_key::kVersion, "must be an object, not " + TypeName(*object));
      return;
    }
    const Rule rule = TextRule(kVersionTextLimit);
    ReadString(*object, release_key::kVersion, release_key::kCompany, required_, rule,
               &version->company);
    ReadString(*object, release_key::kVersion, release_key::kProduct, required_, rule,
               &version->product);
    ReadString(*object, release_key::kVersion, release_key::kDescription, required_, rule,
               &version->description);
    ReadString(*object, release_key::kVersion, release_key::kCopyright, required_, rule,
               &version->copyright);
    NoteDefault(*object, release_key::kVersion, release_key::kVersionNumber, true);
    if (std::optional<std::string> number =
            String(*object, release_key::kVersion, release_key::kVersionNumber, required_,
                   VersionNumberFault)) {
      version->number = *ParseVersionNumber(*number);
    }
    ReportUnknownKeys(*object, release_key::kVersion, release_key::kVersionKeys);
  }

  // Signing is never required; given, it is whole: nothing of it merges with the base's.
  void ReadSigning(const json& root, std::optional<Signing>* signing) {
    NoteDefault(root, "", release_key::kSigning, signing->has_value());
    const auto object = root.find(release_key::kSigning);
    if (object == root.end()) return;
    if (object->is_null()) {
      signing->reset();
      return;
    }
    if (!object->is_object()) {
      Fault(release_key::kSigning,
            "must be an object (or null for no signing), not " + TypeName(*object));
      return;
    }
    const std::optional<std::filesystem::path> pkcs12 =
        Path(*object, release_key::kSigning, release_key::kPkcs12, true);
    const std::optional<std::filesystem::path> passwordFile =
        Path(*object, release_key::kSigning, release_key::kPasswordFile, true);
    const std::optional<std::string> timestampUrl = String(
        *object, release_key::kSigning, release_key::kTimestampUrl, false, TimestampUrlFault);
    ReportUnknownKeys(*object, release_key::kSigning, release_key::kSigningKeys);
    if (pkcs12 && passwordFile && (timestampUrl || !object->contains(release_key::kTimestampUrl))) {
      *signing = Signing{*pkcs12, *passwordFile, timestampUrl.value_or("")};
    }
  }

  // Never required; given, the list replaces the base's. An empty list turns the check off.
  void ReadEditions(const json& root, std::vector<Edition>* editions) {
    NoteDefault(root, "", release_key::kEditions, !editions->empty());
    const auto list = root.find(release_key::kEditions);
    if (list == root.end()) return;
    if (!list->is_array()) {
      Fault(release_key::kEditions,
            "must be a list of {\"name\": ..., \"sha256\": ...}, not " + TypeName(*list));
      return;
    }
    std::vector<Edition> read;
    bool sound = true;
    for (size_t i = 0; i < list->size(); ++i) {
      const json& item = (*list)[i];
      const std::string prefix = ItemKey(release_key::kEditions, i);
      if (!item.is_object()) {
        Fault(prefix, "must be an object {\"name\": ..., \"sha256\": ...}, not " + TypeName(item));
        sound = false;
        continue;
      }
      const std::optional<std::string> name =
          String(item, prefix, release_key::kEditionName, true, TextRule(kEditionNameLimit));
      const std::optional<std::string> digest =
          String(item, prefix, release_key::kEditionSha256, true, DigestFault);
      ReportUnknownKeys(item, prefix, release_key::kEditionKeys);
      if (!name || !digest) {
        sound = false;
        continue;
      }
      Edition edition{*name, {}};
      for (size_t b = 0; b < edition.sha256.size(); ++b)
        edition.sha256[b] =
            static_cast<std::uint8_t>(std::stoul(digest->substr(2 * b, 2), nullptr, 16));
      read.push_back(edition);
    }
    if (sound) *editions = std::move(read);
  }

  void ReadKeepOriginals(const json& root, bool* keepOriginals) {
    NoteDefault(root, "", release_key::kKeepOriginals, *keepOriginals);
    const auto value = root.find(release_key::kKeepOriginals);
    if (value == root.end()) return;
    if (!value->is_boolean()) {
      Fault(release_key::kKeepOriginals, "must be true or false, not " + TypeName(*value));
      return;
    }
    *keepOriginals = value->get<bool>();
  }

  void ReportUnknownKeys(const json& object, const std::string& prefix,
                         const std::vector<std::string>& known) {
    for (const auto& item : object.items()) {
      if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
        Fault(Dotted(prefix, item.key()), UnknownKeyFault(item.key(), known));
      }
    }
  }

  // Removal reads back the record that installation kept, up to kMostRecordBytes: half of it is
  // this release's, the rest room for the lines another release sharing the folder leaves there.
  void ReportRecordBound(const ReleaseSpec& spec, bool archiveCarried, bool gameCarried) {
    std::vector<std::string> payloadNames;
    if (archiveCarried) payloadNames.push_back(spec.archiveName);
    for (const PayloadFile& file : spec.files) payloadNames.push_back(file.name);
    if (gameCarried) payloadNames.push_back(spec.gameExecutableName);
    const size_t longest = LongestOriginalsRecord(payloadNames), most = kMostRecordBytes / 2;
    if (longest <= most) return;
    Fault(release_key::kFiles,
          "with keep_originals the record of originals (" + OriginalsFolderOf(spec) +
              "\\record.txt) could grow to " + std::to_string(longest) +
              " bytes, over the limit of " + std::to_string(most) + " (half of the " +
              std::to_string(kMostRecordBytes) +
              " bytes the patch reads back; the rest is room for another release's lines in a "
              "shared record): use shorter names or fewer files");
  }

  // The installed files, the marker, the output and the folder of originals lie in one folder,
  // so each needs a name of its own, and no file may take a folder's name.
  void ReportSameNames() {
    std::vector<std::vector<std::u32string>> folded;
    for (const InstalledName& name : names_) {
      folded.emplace_back();
      for (const std::string& level : NameLevels(name.value))
        folded.back().push_back(FoldedFileName(level));
    }
    for (size_t i = 0; i < names_.size(); ++i) {
      for (size_t j = i + 1; j < names_.size(); ++j) {
        const std::vector<std::u32string>&a = folded[i], &b = folded[j];
        const size_t shared = std::min(a.size(), b.size());
        if (!std::equal(a.begin(), a.begin() + shared, b.begin())) continue;
        // The fault is the file's: named by the later key unless only the earlier is given here.
        const bool earlierAtFault = names_[i].given && !names_[j].given;
        const InstalledName& atFault = earlierAtFault ? names_[i] : names_[j];
        const InstalledName& other = earlierAtFault ? names_[j] : names_[i];
        const size_t atFaultLevels = earlierAtFault ? a.size() : b.size();
        const size_t otherLevels = earlierAtFault ? b.size() : a.size();
        const std::string shown = other.key + " (" + json(other.value).dump() + ")";
        const bool originals = atFault.folder || other.folder;
        const std::string apart =
            originals ? "installation keeps the originals there, apart from what it installs"
                      : "a file and a folder cannot share a name";
        if (atFaultLevels == otherLevels && !originals) {
          Fault(atFault.key, "is the same file name as " + shown +
                                 ", letter case aside; each file needs a name of its own");
        } else if (atFaultLevels == otherLevels) {
          Fault(atFault.key, "is the same name as " + shown + ", letter case aside; " + apart);
        } else if (atFaultLevels > otherLevels) {
          Fault(atFault.key,
                "lies in a folder of the name of " + shown + ", letter case aside; " + apart);
        } else {
          Fault(atFault.key,
                "is the name of a folder that " + shown + " lies in, letter case aside; " + apart);
        }
      }
    }
  }

  std::filesystem::path folder_;
  bool required_;
  std::vector<InstalledName> names_;
};
}  // namespace

std::string Describe(const ReleaseFileFault& fault) {
  return fault.key.empty() ? fault.fault : fault.key + ": " + fault.fault;
}

std::vector<ReleaseFileFault> ReadReleaseFile(const std::filesystem::path& path,
                                              const ReleaseSpec* base, ReleaseSpec* spec,
                                              std::vector<std::string>* defaulted) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  ByteVector bytes;
  std::string reason;
  if (!ReadFileBytes(absolute, kReleaseFileLimit, &bytes, &reason)) {
    return {{"", "the release file " + absolute.u8string() + " cannot be read: " + reason}};
  }
  return ReadReleaseText(std::string(bytes.begin(), bytes.end()), absolute.parent_path(), base,
                         spec, defaulted);
}

std::vector<ReleaseFileFault> ReadReleaseText(const std::string& text,
                                              const std::filesystem::path& folder,
                                              const ReleaseSpec* base, ReleaseSpec* spec,
                                              std::vector<std::string>* defaulted) {
  if (const std::optional<JsonMistake> encoding = EncodingMistake(text))
    return {MistakeFault(text, *encoding)};
  const size_t overNesting = OverNesting(text, kNestingLimit);
  if (overNesting != std::string::npos) {
    return {{"", "the release file nests objects and lists more than " +
                     std::to_string(kNestingLimit) + " deep: " + PlaceOf(text, overNesting)}};
  }
  const JsonScan scan = ScanJson(text, IsPathOrNameKey);
  if (scan.syntax) return {MistakeFault(text, *scan.syntax)};
  std::vector<std::string> repeatedKeys;
  DocumentBuilder builder(text, &repeatedKeys);
  json::sax_parse(text, &builder);
  if (!builder.fault.fault.empty()) return {builder.fault};
  if (!scan.controlEscapes.empty()) {
    std::vector<ReleaseFileFault> faults;
    for (const JsonMistake& mistake : scan.controlEscapes)
      faults.push_back(MistakeFault(text, mistake));
    return faults;
  }
  const json& root = builder.root;
  if (!root.is_object()) {
    return {{"", "the release file holds " + TypeName(root) + ", not a JSON object of keys"}};
  }
  *spec = base ? *base : ReleaseSpec{};
  Reader reader(folder, base == nullptr);
  for (const std::string& key : repeatedKeys) reader.Fault(key, "is given more than once");
  reader.ReadTop(root, spec);
  if (defaulted) *defaulted = std::move(reader.defaulted);
  return reader.faults;
}
