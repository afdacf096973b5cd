#pragma once
// Text taken from a file or a command line, made safe to echo in a message: control characters,
// terminal escape sequences and bytes outside printable ASCII would otherwise reach the user's
// terminal as they are. Each such byte is written as \xHH; printable text is left unchanged.
#include <cstddef>
#include <string>
#include <string_view>

inline std::string printable(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7f) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

// As printable, cut to its first `limit` bytes with "..." after it when it is longer.
inline std::string printable_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return printable(text);
  return printable(text.substr(0, limit)) + "...";
}
