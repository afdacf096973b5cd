/*
 * Cleans text first and then makes it literal for its output format. The Markdown functions run on
 * the sanitised text, so they can work byte by byte: the bytes they change are ASCII, and those of
 * multi-byte characters pass through untouched.
 */
#include "report/formats/TextEscaping.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when there is none
// (overlong forms, surrogates and values beyond U+10FFFF are not well-formed).
std::size_t utf8_sequence(const std::string& text, std::size_t i) {
  // Needs i < text.size(). Without the cast, bytes from 0x80 up would compare as negative where
  // char is signed.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  // Bounds of the second byte alone. Leads 0xE0 and 0xF0 raise the lower one against overlong
  // forms; 0xED lowers the upper one against surrogates, 0xF4 against values past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Comes before the continuation bytes are read, so a sequence cut off at the end is not read
  // past the text.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string sanitise_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        out += ' ';
      } else if (c < 0x20 || c == 0x7F) {
        out += '?';
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence(text, i);
    if (length == 0) {
      out += '?';
      ++i;
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      out += '?';  // a C1 control character, U+0080 to U+009F
      i += 2;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

const char* xml_entity(char c, bool quote) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return quote ? "&quot;" : nullptr;
    default:
      return nullptr;
  }
}

std::string markdown_text(const std::string& text) {
  constexpr std::string_view kMarkup = "\\`*_[]|#";
  std::string out;
  for (char c : sanitise_text(text)) {
    if (const char* entity = xml_entity(c, false)) {
      out += entity;
    } else {
      if (kMarkup.find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
  }
  return out;
}

std::string markdown_code(const std::string& text) {
  const std::string clean = sanitise_text(text);
  std::size_t longest = 0;
  std::size_t run = 0;
  for (char c : clean) {
    // The run restarts at any other character, so "a``b" has a longest run of 2 and gets a fence
    // of 3.
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  // A backtick touching the fence would be read as part of it.
  const bool pad = !clean.empty() && (clean.front() == '`' || clean.back() == '`');
  const std::string space = pad ? " " : "";
  return fence + space + clean + space + fence;
}
