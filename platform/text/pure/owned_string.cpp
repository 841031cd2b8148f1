/*
 * Keeps a text in one heap block. Appended characters go through Extend, the only place that
 * allocates, and are written where it points. A string may hold no block while empty, which c_str
 * covers; an existing block ends in a zero.
 */
#include "platform/text/pure/owned_string.h"

#include <stdlib.h>
#include <string.h>

#include "platform/fatal/fatal_error.h"

namespace {
template <typename Char>
size_t LengthOf(const Char* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}
}  // namespace

template <typename Char>
OwnedString<Char>& OwnedString<Char>::operator=(OwnedString&& other) noexcept {
  if (this != &other) {
    free(chars_);
    chars_ = other.chars_;
    length_ = other.length_;
    other.chars_ = nullptr;
    other.length_ = 0;
  }
  return *this;
}

template <typename Char>
OwnedString<Char>::~OwnedString() {
  free(chars_);
}

template <typename Char>
OwnedString<Char>& OwnedString<Char>::AppendDecimal(unsigned long number) {
  // Three digits a byte are enough: a 4-byte number needs at most 10 of its 12 cells.
  Char digits[3 * sizeof number];
  size_t length = 0;
  // Digits come lowest first, 407 as 7, 0, 4, hence the backward copy; zero still gets one digit.
  do {
    digits[length++] = static_cast<Char>('0' + number % 10);
    number /= 10;
  } while (number);
  Char* at = Extend(length);
  while (length) *at++ = digits[--length];
  return *this;
}

template <typename Char>
OwnedString<Char>& OwnedString<Char>::Append(const Char* text) {
  return text ? Append(text, LengthOf(text)) : *this;
}

template <typename Char>
OwnedString<Char>& OwnedString<Char>::Append(const Char* text, size_t length) {
  if (length) memcpy(Extend(length), text, length * sizeof(Char));
  return *this;
}

template <typename Char>
Char* OwnedString<Char>::Extend(size_t count) {
  const size_t grown = length_ + count;
  Char* chars = static_cast<Char*>(realloc(chars_, (grown + 1) * sizeof(Char)));
  if (!chars) RaiseFatalError(FatalReason::OutOfMemory);
  chars_ = chars;
  Char* added = chars_ + length_;
  // Clears the terminator too: "ab" extended by 3 zeroes cells 2 to 5.
  for (size_t i = 0; i <= count; ++i) added[i] = Char();
  length_ = grown;
  return added;
}

template <typename Char>
void OwnedString<Char>::Truncate(size_t length) {
  // Also stops a string without a block here, before the write below.
  if (length >= length_) return;
  length_ = length;
  chars_[length_] = Char();
}

template <typename Char>
const Char* OwnedString<Char>::c_str() const {
  static const Char kEmpty[1] = {};
  return chars_ ? chars_ : kEmpty;
}

template class OwnedString<char>;
template class OwnedString<wchar_t>;
