#pragma once
// PDF versions of the charts for LaTeX, made from their SVG by rsvg-convert (librsvg's converter,
// which draws through cairo): the SVG stays the one description of a chart, and the PDF is its
// vector rendering, with the same fonts and geometry.
#include <string>

// A conversion that failed: what the converter said, or why it could not run.
struct ConversionError {
  std::string message;
};

// The full path of an executable program found on PATH; empty when there is none.
std::string find_program(const std::string& name);

// The PDF of an SVG document, made by the converter program (rsvg-convert) in a temporary folder
// that is removed afterwards. ConversionError when it fails.
std::string svg_to_pdf(const std::string& converter, const std::string& svg);
