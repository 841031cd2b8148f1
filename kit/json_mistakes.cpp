#include "json_mistakes.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char kSaveAsUtf8[] = "save it as UTF-8 (in Notepad: Save As, Encoding: UTF-8)";
constexpr char kPathAdvice[] = "in a path write / or \\\\ between folders";
// A suggested path is shown only while it is short enough to read in one line.
constexpr std::size_t kShownPathLimit = 200;

std::string Hex(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// The length of the well-formed UTF-8 character at `i`, or 0.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = at(i + k);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

std::string Dotted(const std::string& prefix, const std::string& key) {
  return prefix.empty() ? key : prefix + "." + key;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What a number or a literal may be made of; the JSON reader judges it.
bool IsBareValueCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '+' || c == '.';
}

bool StartsValue(char c) {
  return c == '"' || c == '{' || c == '[' || c == '-' || (c >= '0' && c <= '9') || c == 't' ||
         c == 'f' || c == 'n';
}

const char* ControlEscapeName(char escape) {
  switch (escape) {
    case 'b':
      return "a backspace";
    case 'f':
      return "a form feed";
    case 'n':
      return "a line break";
    case 'r':
      return "a carriage return";
    default:
      return "a tab";
  }
}

class Scanner {
 public:
  Scanner(const std::string& text, const std::function<bool(const std::string&)>& isPath)
      : text_(text), isPath_(isPath) {}

  JsonScan Scan() {
    std::size_t i = text_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < text_.size() && !scan_.syntax) {
      const char c = text_[i];
      if (IsBlank(c)) {
        ++i;
        continue;
      }
      if (c == '/' && i + 1 < text_.size() && (text_[i + 1] == '/' || text_[i + 1] == '*')) {
        Mistake(i, "",
                text_[i + 1] == '/' ? "a comment (//): JSON has no comments; delete it"
                                    : "a comment (/* */): JSON has no comments; delete it");
        break;
      }
      if (!Step(c, &i)) break;
    }
    return std::move(scan_);
  }

 private:
  enum class Expect { kValue, kItem, kItemOrEnd, kKey, kKeyOrEnd, kColon, kCommaOrEnd, kEnd };
  struct Level {
    bool object;
    std::string path, key;
    std::size_t items = 0;
  };

  // Takes the token at `*i`; false where the scan stops.
  bool Step(char c, std::size_t* i) {
    switch (expect_) {
      case Expect::kEnd:
        return false;
      case Expect::kColon:
        if (c != ':') return false;
        ++*i;
        expect_ = Expect::kValue;
        return true;
      case Expect::kCommaOrEnd: {
        const bool object = levels_.back().object;
        if (c == ',') {
          lastComma_ = (*i)++;
          expect_ = object ? Expect::kKey : Expect::kItem;
          return true;
        }
        if (c == (object ? '}' : ']')) return Close(i);
        if (StartsValue(c)) {
          Mistake(valueEnd_, "",
                  object ? "a comma is missing here, before the next key: write , between keys"
                         : "a comma is missing here, before the next item: write , between the "
                           "items of a list");
        }
        return false;
      }
      case Expect::kKey:
      case Expect::kKeyOrEnd:
        if (c == '}') {
          if (expect_ == Expect::kKey) {
            Mistake(lastComma_, "",
                    "a comma after the last key: delete it (JSON takes none before })");
            return false;
          }
          return Close(i);
        }
        if (c == '"') {
          std::string key;
          if (!String(i, "", &key)) return false;
          levels_.back().key = key;
          expect_ = Expect::kColon;
          return true;
        }
        if (c == '\'') {
          Mistake(*i, "", "a key in single quotes: JSON takes only double quotes (\"title\")");
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
          Mistake(*i, "", "a key without quotes: write it in double quotes (\"title\")");
        }
        return false;
      case Expect::kValue:
      case Expect::kItem:
      case Expect::kItemOrEnd:
        if (c == ']' && expect_ != Expect::kValue) {
          if (expect_ == Expect::kItem) {
            Mistake(lastComma_, "",
                    "a comma after the last item of a list: delete it (JSON takes none before ])");
            return false;
          }
          return Close(i);
        }
        return Value(c, i);
    }
    return false;
  }

  bool Value(char c, std::size_t* i) {
    const std::string path = ValuePath();
    if (c == '{' || c == '[') {
      levels_.push_back({c == '{', path, "", 0});
      expect_ = c == '{' ? Expect::kKeyOrEnd : Expect::kItemOrEnd;
      ++*i;
      return true;
    }
    if (c == '"') {
      if (!String(i, path, nullptr)) return false;
      AfterValue(*i);
      return true;
    }
    if (c == '\'') {
      Mistake(*i, path, "a text in single quotes: JSON takes only double quotes (\"…\")");
      return false;
    }
    std::size_t end = *i;
    while (end < text_.size() && IsBareValueCharacter(text_[end])) ++end;
    if (end == *i) return false;
    *i = end;
    AfterValue(end);
    return true;
  }

  bool Close(std::size_t* i) {
    levels_.pop_back();
    ++*i;
    AfterValue(*i);
    return true;
  }

  void AfterValue(std::size_t end) {
    valueEnd_ = end;
    if (levels_.empty()) {
      expect_ = Expect::kEnd;
      return;
    }
    ++levels_.back().items;
    expect_ = Expect::kCommaOrEnd;
  }

  std::string ValuePath() const {
    if (levels_.empty()) return "";
    const Level& level = levels_.back();
    if (level.object) return Dotted(level.path, level.key);
    return level.path + "[" + std::to_string(level.items + 1) + "]";
  }

  // The string at `*i` (its opening quote), `*i` left past it. `path`: the value's key, "" for a
  // key. A key's text is kept as written in `key`. False where the scan stops.
  bool String(std::size_t* i, const std::string& path, std::string* key) {
    const std::size_t open = *i;
    const bool pathValue = !path.empty() && isPath_(path);
    std::vector<std::size_t> controlEscapes;
    std::size_t k = open + 1;
    for (;;) {
      if (k >= text_.size()) return false;
      const char c = text_[k];
      if (c == '"') break;
      if (static_cast<unsigned char>(c) < 0x20) {
        Mistake(k, path,
                c == '\n' || c == '\r'
                    ? "a line break inside a text: close the text with \" on its line, or write "
                      "\\n for a line break in it"
                : c == '\t' ? "a tab inside a text: write \\t for it"
                            : "a control character inside a text: write it as \\u00" +
                                  Hex(static_cast<unsigned char>(c)).substr(2));
        return false;
      }
      if (c != '\\') {
        ++k;
        continue;
      }
      const char escape = k + 1 < text_.size() ? text_[k + 1] : '\0';
      if (escape == 'u') {
        bool hex = k + 6 <= text_.size();
        for (std::size_t h = k + 2; hex && h < k + 6; ++h)
          hex = std::strchr("0123456789abcdefABCDEF", text_[h]) != nullptr && text_[h] != '\0';
        if (!hex) {
          Mistake(k, path,
                  "\\u starts no JSON escape here, as four hexadecimal digits must follow it; " +
                      std::string(kPathAdvice) + Example(open, pathValue));
          return false;
        }
        k += 6;
        continue;
      }
      if (std::strchr("bfnrt", escape) != nullptr && escape != '\0') {
        if (pathValue) controlEscapes.push_back(k);
      } else if (std::strchr("\"\\/", escape) == nullptr || escape == '\0') {
        // A control character after it is not shown: the fault is one line.
        const std::size_t length =
            static_cast<unsigned char>(escape) < 0x20 ? 0 : Utf8Length(text_, k + 1);
        const std::string shown = length == 0 ? "\\" : "\\" + text_.substr(k + 1, length);
        Mistake(k, path,
                shown + " starts no JSON escape; " + kPathAdvice + Example(open, pathValue) +
                    (pathValue ? "" : ", and \\\\ for a backslash in a text"));
        return false;
      }
      k += 2;
    }
    for (const std::size_t at : controlEscapes) {
      scan_.controlEscapes.push_back(
          {at, path,
           "\\" + std::string(1, text_[at + 1]) + " is a JSON escape that makes " +
               ControlEscapeName(text_[at + 1]) + " in the name, not a backslash; " + kPathAdvice +
               Example(open, true)});
    }
    if (key) *key = text_.substr(open + 1, k - open - 1);
    *i = k + 1;
    return true;
  }

  // The string at `open` with its single backslashes as slashes: ", e.g. \"loader/version.dll\"".
  std::string Example(std::size_t open, bool pathValue) const {
    if (!pathValue) return "";
    std::string shown;
    for (std::size_t k = open + 1; k < text_.size() && text_[k] != '"'; ++k) {
      const char c = text_[k];
      if (static_cast<unsigned char>(c) < 0x20 || shown.size() > kShownPathLimit) return "";
      if (c != '\\') {
        shown += c;
        continue;
      }
      const char escape = k + 1 < text_.size() ? text_[k + 1] : '\0';
      if (escape == '"' || escape == 'u') {
        shown += c;
        continue;
      }
      shown += '/';
      if (escape == '\\' || escape == '/') ++k;
    }
    return ", e.g. \"" + shown + "\"";
  }

  void Mistake(std::size_t offset, const std::string& key, std::string what) {
    scan_.syntax = JsonMistake{offset, key, std::move(what)};
  }

  const std::string& text_;
  const std::function<bool(const std::string&)>& isPath_;
  JsonScan scan_;
  std::vector<Level> levels_;
  Expect expect_ = Expect::kValue;
  std::size_t lastComma_ = 0, valueEnd_ = 0;
};
}  // namespace

std::optional<JsonMistake> EncodingMistake(const std::string& text) {
  const auto at = [&](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0x100u;
  };
  if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)) {
    return JsonMistake{0, "",
                       std::string("the file is saved as UTF-16 (\"Unicode\" in Notepad, ") +
                           (at(0) == 0xFF ? "little" : "big") +
                           "-endian, with a byte order mark); " + kSaveAsUtf8};
  }
  // JSON begins with a character of ASCII: in UTF-16 one of its two bytes is zero.
  if (text.size() >= 2 && (at(0) == 0 || at(1) == 0)) {
    return JsonMistake{0, "",
                       std::string("the file is saved as UTF-16 (\"Unicode\" in Notepad, ") +
                           (at(1) == 0 ? "little" : "big") +
                           "-endian, without a byte order mark); " + kSaveAsUtf8};
  }
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) {
      return JsonMistake{i, "",
                         "a byte " + Hex(at(i)) +
                             " that is not UTF-8: the file is saved in another encoding (ANSI, "
                             "GBK, Shift-JIS, …); " +
                             kSaveAsUtf8};
    }
    i += length;
  }
  return std::nullopt;
}

JsonScan ScanJson(const std::string& text, const std::function<bool(const std::string&)>& isPath) {
  return Scanner(text, isPath).Scan();
}
