// What a release's forum address may be, as the release kit takes it and the program reads it
// back before it hands it to the shell: http:// or https://, a host name, an optional port, and
// a path, query and fragment of the characters an address holds unescaped (RFC 3986's unreserved
// and reserved ones, and well-formed %XX). No user part, which could show one host and open
// another; no blank or quote, which could split the address or end it early on a command line.
#pragma once

#include <stddef.h>

inline constexpr size_t kMostForumAddressBytes = 500;

enum class ForumAddressFault {
  kNone,
  kEmpty,
  kTooLong,
  kScheme,     // neither http:// nor https://
  kHost,       // no host name of letters, digits, hyphens and dots
  kUserPart,   // an @ before the host
  kPort,       // not a number from 1 to 65535
  kCharacter,  // one an address cannot hold unescaped
  kPercent,    // a % without two hexadecimal digits
};

struct ForumAddressCheck {
  ForumAddressFault fault;
  size_t at;  // the byte at fault
};

namespace forum_address_detail {
inline bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Unreserved and reserved characters, and the % of an escape.
inline bool IsAddressCharacter(char c) {
  if (IsLetterOrDigit(c)) return true;
  for (const char* allowed = "-._~:/?#[]@!$&'()*+,;=%"; *allowed; ++allowed)
    if (c == *allowed) return true;
  return false;
}

inline constexpr size_t kSoundHost = static_cast<size_t>(-1);

// Labels of letters, digits and inner hyphens, joined by single dots: the fault's byte (`end` for
// an empty last label), or kSoundHost.
inline size_t HostFault(const char* address, size_t start, size_t end) {
  if (start == end) return start;
  size_t labelStart = start;
  for (size_t i = start; i <= end; ++i) {
    if (i < end && address[i] != '.') {
      if (!IsLetterOrDigit(address[i]) && address[i] != '-') return i;
      continue;
    }
    if (i == labelStart) return i;
    if (address[labelStart] == '-') return labelStart;
    if (address[i - 1] == '-') return i - 1;
    labelStart = i + 1;
  }
  return kSoundHost;
}
}  // namespace forum_address_detail

inline ForumAddressCheck CheckForumAddress(const char* address) {
  using namespace forum_address_detail;
  size_t length = 0;
  while (address[length] != '\0') {
    if (length == kMostForumAddressBytes) return {ForumAddressFault::kTooLong, length};
    ++length;
  }
  if (length == 0) return {ForumAddressFault::kEmpty, 0};
  static constexpr const char* kSchemes[] = {"http://", "https://"};
  size_t hostStart = 0;
  for (const char* scheme : kSchemes) {
    size_t i = 0;
    while (scheme[i] != '\0' && address[i] == scheme[i]) ++i;
    if (scheme[i] == '\0') hostStart = i;
  }
  if (hostStart == 0) return {ForumAddressFault::kScheme, 0};
  size_t authorityEnd = hostStart;
  while (authorityEnd < length && address[authorityEnd] != '/' && address[authorityEnd] != '?' &&
         address[authorityEnd] != '#')
    ++authorityEnd;
  for (size_t i = hostStart; i < authorityEnd; ++i)
    if (address[i] == '@') return {ForumAddressFault::kUserPart, i};
  size_t hostEnd = hostStart;
  while (hostEnd < authorityEnd && address[hostEnd] != ':') ++hostEnd;
  const size_t hostFault = HostFault(address, hostStart, hostEnd);
  if (hostFault != kSoundHost) {
    const bool character = hostFault < hostEnd && !IsAddressCharacter(address[hostFault]);
    return {character ? ForumAddressFault::kCharacter : ForumAddressFault::kHost, hostFault};
  }
  if (hostEnd < authorityEnd) {
    unsigned long port = 0;
    const size_t digitsStart = hostEnd + 1;
    if (digitsStart == authorityEnd || authorityEnd - digitsStart > 5)
      return {ForumAddressFault::kPort, hostEnd};
    for (size_t i = digitsStart; i < authorityEnd; ++i) {
      if (address[i] < '0' || address[i] > '9') {
        const bool character = !IsAddressCharacter(address[i]);
        return {character ? ForumAddressFault::kCharacter : ForumAddressFault::kPort, i};
      }
      port = port * 10 + static_cast<unsigned long>(address[i] - '0');
    }
    if (port == 0 || port > 65535) return {ForumAddressFault::kPort, hostEnd};
  }
  for (size_t i = authorityEnd; i < length; ++i) {
    if (!IsAddressCharacter(address[i])) return {ForumAddressFault::kCharacter, i};
    // The second digit is looked at only when the first is one, so never past the end.
    if (address[i] == '%' && !(IsHexDigit(address[i + 1]) && IsHexDigit(address[i + 2])))
      return {ForumAddressFault::kPercent, i};
  }
  return {ForumAddressFault::kNone, length};
}

inline bool IsForumAddress(const char* address) {
  return CheckForumAddress(address).fault == ForumAddressFault::kNone;
}
