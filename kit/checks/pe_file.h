// A file read as a PE image a stage at a time, from its headers to its section table, so that
// each check can say first what matters most to it. Each stage returns "" or one line saying what
// the file is instead. Only the headers and the section table are read, as the file may be large.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/pe_headers.h"
#include "input_file.h"

class PeFile {
 public:
  // `log`, when given, receives every read, for the file's pass to tell whether it changed since.
  explicit PeFile(const std::filesystem::path& path, ReadLog* log = nullptr)
      : file_(path), log_(log) {}
  bool open() const { return file_.IsOpen(); }
  const std::string& fault() const { return file_.Fault(); }
  std::uint64_t size() const { return file_.Size(); }

  // The DOS header, the PE signature and the file header (then `header()`).
  std::string ReadFileHeader();
  // The optional header's fields that PE32 and PE32+ share (then `optional()`).
  std::string ReadOptionalFields();
  // The section table, at least one section, and every byte it lists (then `sections()`).
  std::string ReadSections();

  const PeFileHeader& header() const { return header_; }
  const PeOptionalFields& optional() const { return optional_; }
  const std::vector<PeSection>& sections() const { return sections_; }

 private:
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count);

  InputFile file_;
  ReadLog* log_;
  std::uint64_t peAt_ = 0;
  PeFileHeader header_{};
  PeOptionalFields optional_{};
  std::vector<PeSection> sections_;
};
