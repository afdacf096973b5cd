/*
 * Builds a chart's SVG as plain strings: formatted numbers and escaped text go into text elements,
 * and those into the opening of a document. The head leaves the svg element open, so the caller
 * has to append its marks and the closing tag.
 */
#include "report/formats/SvgText.h"

#include <cstdio>

#include "report/formats/TextEscaping.h"

std::string svg_number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

std::string svg_escape(const std::string& text) {
  std::string out;
  for (char c : sanitise_text(text)) {
    const char* entity = xml_entity(c, true);
    if (entity != nullptr) {
      out += entity;
    } else {
      out += c;
    }
  }
  return out;
}

// Callers pass the text raw, as it is escaped here; anchor and extra go in unescaped, and extra
// has to begin with a space.
std::string svg_text(double x, double y, const std::string& text, int size, const char* anchor,
                     const std::string& extra) {
  return "<text x=\"" + svg_number(x) + "\" y=\"" + svg_number(y) + "\" font-size=\"" +
         std::to_string(size) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
         svg_escape(text) + "</text>\n";
}

std::size_t utf8_length(const std::string& text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
  // characters.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

int fitting_font_size(const std::string& text, double width, int largest) {
  // For 100 characters in 800 pixels, 18 shrinks to 12: 0.64 * 12 * 100 = 768 fits, 13 would need
  // 832. Shrinking stops at 10 even if the text is still too wide.
  int size = largest;
  while (size > 10 && 0.64 * size * static_cast<double>(utf8_length(text)) > width) --size;
  return size;
}

std::string svg_document_head(double width, double height, double left, double right,
                              const std::string& title, const std::string& subtitle) {
  const auto N = svg_number;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(width) + "\" height=\"" +
         N(height) + "\" viewBox=\"0 0 " + N(width) + " " + N(height) + "\" font-family=\"" +
         kChartFont + "\">\n";
  svg += "<title>" + svg_escape(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += svg_text(left, 30, title, fitting_font_size(title, right - left, 18), "start",
                  " font-weight=\"bold\" fill=\"#222\"");
  svg += svg_text(left, 52, subtitle, 13, "start", " fill=\"#555\"");
  return svg;
}
