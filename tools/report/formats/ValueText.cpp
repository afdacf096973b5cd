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
  if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);
  return text;
}

std::string summary_cell(const Summary& s, const std::string& withheld) {
  std::string text = significant_text(s.estimate);
  if (s.replications < 0) return text;
  if (!std::isnan(s.se)) text += " (" + significant_text(s.se) + ")";
  if (!std::isnan(s.ci_low) && !std::isnan(s.ci_high)) {
    text += " [" + significant_text(s.ci_low) + ", " + significant_text(s.ci_high) + "]";
  }
  if (!withheld.empty()) text += " *" + withheld + "*";
  return text;
}
