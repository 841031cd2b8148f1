// The mistakes people make writing JSON by hand (a file saved as UTF-16 or ANSI, a Windows path
// with single backslashes, a comma too many or too few, a comment), found in a release file's text
// before the JSON reader sees it, so that each is told in plain words at the place where it is.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct JsonMistake {
  std::size_t offset;  // of the byte at fault, or where the missing comma belongs
  std::string key;     // dotted ("files[2].name") where the mistake is in a value; "" otherwise
  std::string what;    // English, one line: "a comma after the last key: delete it"
};

// The file is not UTF-8: UTF-16, with or without a byte order mark, or another code page.
std::optional<JsonMistake> EncodingMistake(const std::string& text);

struct JsonScan {
  // The first mistake that stops the parse.
  std::optional<JsonMistake> syntax;
  // Sound JSON, but a \b, \f, \n, \r or \t in a value `isPath` takes: a control character
  // where a single backslash was meant between folders.
  std::vector<JsonMistake> controlEscapes;
};

// Scans UTF-8 text nested no deeper than the reader allows. Where the scan meets what it does not
// know, it stops and leaves the fault to the JSON reader.
JsonScan ScanJson(const std::string& text, const std::function<bool(const std::string&)>& isPath);
