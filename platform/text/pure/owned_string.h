// An owned, zero-terminated string that grows as it is appended to. It moves but never copies
// by accident, and frees what it holds: no caller keeps track of who releases a text.
#pragma once

#include <stddef.h>

template <typename Char>
class OwnedString {
 public:
  OwnedString() = default;
  explicit OwnedString(const Char* text) { Append(text); }
  OwnedString(OwnedString&& other) noexcept : chars_(other.chars_), length_(other.length_) {
    other.chars_ = nullptr;
    other.length_ = 0;
  }
  OwnedString& operator=(OwnedString&& other) noexcept;
  OwnedString(const OwnedString&) = delete;
  OwnedString& operator=(const OwnedString&) = delete;
  ~OwnedString();

  // An absent text (nullptr) appends nothing.
  OwnedString& Append(const Char* text);
  OwnedString& Append(const Char* text, size_t length);
  OwnedString& Append(const OwnedString& other) { return Append(other.c_str(), other.length_); }
  // The number in decimal digits.
  OwnedString& AppendDecimal(unsigned long number);
  // Grows by `count` characters and returns where they start, for a system call to fill in.
  Char* Extend(size_t count);
  // Keeps the first `length` characters.
  void Truncate(size_t length);

  const Char* c_str() const;  // never nullptr
  size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }

 private:
  Char* chars_ = nullptr;
  size_t length_ = 0;
};

extern template class OwnedString<char>;
extern template class OwnedString<wchar_t>;

// An owned UTF-8 text: the program's own texts are UTF-8.
using Text = OwnedString<char>;
// A UTF-16 string as Windows' wide functions take it.
using WideText = OwnedString<wchar_t>;
