/*
 * Builds SVG fragments as strings: svg_text formats its coordinates through svg_number and escapes
 * its content, while utf8_length serves the width estimate of fitting_font_size.
 */
#include "SvgText.h"

#include <cstdio>

#include "TextEscaping.h"

std::string svg_number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

std::string svg_escape(const std::string& text) {
  std::string out;
  for (char c : sanitise_text(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// extra goes into the tag unescaped, so it must be ready-made attributes that begin with a space.
std::string svg_text(double x, double y, const std::string& text, int size, const char* anchor,
                     const std::string& extra) {
  return "<text x=\"" + svg_number(x) + "\" y=\"" + svg_number(y) + "\" font-size=\"" +
         std::to_string(size) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
         svg_escape(text) + "</text>\n";
}

std::size_t utf8_length(const std::string& text) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts once.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Reckons 0.64 of the size per character: 100 characters in 786 pixels go from 18 down to 12, as
// 0.64 * 12 * 100 = 768. Shrinking stops at 10, even if the text is still too wide.
int fitting_font_size(const std::string& text, double width, int largest) {
  int size = largest;
  while (size > 10 && 0.64 * size * static_cast<double>(utf8_length(text)) > width) --size;
  return size;
}
