/*
 * Turns doubles into table text, settling NaN, infinities and negative zero apart from ordinary
 * formatting.
 */
#include "report/formats/ValueText.h"

#include <cmath>
#include <cstdio>

std::string non_finite_text(double value) {
  if (std::isnan(value)) return "nan";
  return value > 0 ? "inf" : "-inf";
}

std::string significant_text(double value) {
  if (std::isnan(value)) return "";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

std::string fixed_text(double value, int decimals) {
  if (std::isnan(value)) return "";
  if (std::isinf(value)) return non_finite_text(value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // Text made of nothing but minus, zeros and point is a rounded zero: -0.004 at two decimals
  // loses its sign, -0.006 stays "-0.01".
  if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);
  return text;
}
