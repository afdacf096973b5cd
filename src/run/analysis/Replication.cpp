/*
 * Judges a replication by its fits and its estimates; the finiteness test builds the text of bad
 * values and checks that it is empty.
 */
#include "run/analysis/Replication.h"

#include <cmath>

bool SideDiagnostics::flagged() const {
  if (singular != 0) return true;
  for (const LogitFit& fit : fits) {
    if (fit.outcome != StrongConvergence) return true;
  }
  return false;
}

bool Replication::estimates_finite() const { return nonfinite_estimates(row).empty(); }

std::string nonfinite_estimates(const ResultRow& row) {
  std::string text;
  // Entry 0 holds the year, so j is also the estimate's number.
  for (std::size_t j = 1; j < row.size(); ++j) {
    if (std::isfinite(row[j])) continue;
    const char* value = std::isnan(row[j]) ? "nan" : row[j] > 0 ? "inf" : "-inf";
    if (!text.empty()) text += ", ";
    text += "r" + std::to_string(j) + " = " + value;
  }
  return text;
}
