#pragma once
// The small pieces every chart's SVG is made of: coordinates with two decimals, escaped text and
// text elements, and the length of a UTF-8 text in characters (for wrapping and fitting lines).
#include <string>

// A coordinate or length with two decimals ("12.50").
std::string svg_number(double v);

// The text, sanitised (TextEscaping.h: one line of valid UTF-8 without control characters, which
// XML forbids), with &, <, > and " escaped for SVG content and attribute values.
std::string svg_escape(const std::string& text);

// <text x=.. y=.. font-size=.. text-anchor=..{extra}>text</text> and a newline.
std::string svg_text(double x, double y, const std::string& text, int size, const char* anchor,
                     const std::string& extra = "");

// The head of a chart's SVG document, width x height pixels on a white ground: the XML
// declaration, the <svg> element (left open), the title element, and the title and the one-line
// subtitle drawn from x = left, the title fitted to the width from left to right.
std::string svg_document_head(double width, double height, double left, double right,
                              const std::string& title, const std::string& subtitle);

// Characters, not bytes, of a UTF-8 text.
std::size_t utf8_length(const std::string& text);

// The font size, at most `largest`, at which a text fits `width` pixels (DejaVu Sans averages
// about 0.6 em a character; bold a little more).
int fitting_font_size(const std::string& text, double width, int largest);

// The font stack of every chart.
inline constexpr const char* kChartFont = "DejaVu Sans, Arial, Helvetica, sans-serif";
