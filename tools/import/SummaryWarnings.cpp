#include "SummaryWarnings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Mapping.h"
#include "OutputTables.h"

namespace importer {
namespace {

ValueSpread spread(std::vector<double>& values) {
  ValueSpread s;
  s.count = static_cast<long>(values.size());
  if (values.empty()) return s;
  // Selection instead of a sort: the ranks needed are the median's and the 99th percentile's.
  const auto rank = [&](double p) {
    const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(k, 1) - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
  };
  s.p99 = rank(0.99);
  s.median = rank(0.5);
  s.max = *std::max_element(values.begin(), values.end());
  s.at_max = std::count(values.begin(), values.end(), s.max);
  return s;
}

std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

// A value the user may have to list under `missing` or recode, as the mapping would write it:
// whole numbers in full (99999998, not the 1e+08 of six digits, which is another code), others
// in the shortest form that reads back exactly.
std::string code_text(double v) {
  char buffer[32];
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (v == std::trunc(v) && std::fabs(v) < kExactIntegers) {
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
  }
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

const char* gender_word(int gender) { return gender == 1 ? "men" : "women"; }

// "earnings (INCWAGE)", "hourly wage (derived from earnings)".
std::string named(const char* words, const Mapping* mapping, Role role) {
  if (mapping == nullptr) return words;
  const RoleSpec& entry = (*mapping)[role];
  if (!entry.variable.empty()) return std::string(words) + " (" + entry.variable + ")";
  if (entry.derivation == Derivation::kWageFromEarnings) {
    return std::string(words) + " (derived from earnings)";
  }
  return words;
}

}  // namespace

TableDistribution describe_table(std::string_view text) {
  std::vector<double> wages, hours, earnings;
  std::size_t line_start = text.find('\n');
  line_start = line_start == std::string_view::npos ? text.size() : line_start + 1;
  double fields[kTableColumns] = {};
  while (line_start < text.size()) {
    std::size_t line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = text.size();
    // Only the columns described are read; the others are skipped to the next tab.
    int column = 0;
    std::size_t p = line_start;
    while (p < line_end && column <= survey::kWageReported) {
      std::size_t tab = text.find('\t', p);
      if (tab == std::string_view::npos || tab > line_end) tab = line_end;
      if (column == survey::kWeeklyHours || column == survey::kEarnings ||
          column == survey::kWage || column == survey::kWageReported) {
        std::from_chars(text.data() + p, text.data() + tab, fields[column]);
      }
      ++column;
      p = tab + 1;
    }
    if (fields[survey::kWageReported] > 0) {
      wages.push_back(fields[survey::kWage]);
      hours.push_back(fields[survey::kWeeklyHours]);
      earnings.push_back(fields[survey::kEarnings]);
    }
    line_start = line_end + 1;
  }
  TableDistribution d;
  d.wage = spread(wages);
  d.hours = spread(hours);
  d.earnings = spread(earnings);
  for (double w : wages) d.wage_outliers += w > kOutlierFactor * d.wage.median;
  if (!(d.wage.median > 0)) d.wage_outliers = 0;
  return d;
}

void print_distribution(const OutputTable& t, const DistributionContext& context, std::ostream& out,
                        std::ostream& warnings) {
  const TableStats& s = t.stats;
  const TableDistribution& d = t.distribution;
  const std::string name = std::to_string(t.year) + " " + gender_word(t.gender) + ": ";
  if (d.wage.count > 0) {
    out << "  working rows: hourly wage median " << number(d.wage.median) << ", 99th percentile "
        << number(d.wage.p99) << ", maximum " << number(d.wage.max) << "; weekly hours median "
        << number(d.hours.median) << ", 99th percentile " << number(d.hours.p99) << ", maximum "
        << number(d.hours.max) << "\n";
  }

  // One value held by several rows at the very top, far above the median, is what a code for
  // "not known" or "not in universe" (99999998, 999) looks like when the mapping misses it.
  const auto repeated_top = [&](const ValueSpread& v, const std::string& what) {
    const long enough = std::max(3L, static_cast<long>(std::ceil(0.005 * v.count)));
    if (v.count == 0 || v.at_max < enough || !(v.max > 2 * v.median)) return;
    warnings << "warning: " << name << what << " " << code_text(v.max)
             << " is the largest value and " << v.at_max << " of the " << v.count
             << " working rows hold it; a value repeated at the top of a range is often a code "
                "for \"not known\": recode it or list it under missing if it is one\n";
  };
  repeated_top(d.earnings, named("earnings", context.mapping, Role::kEarnings));
  repeated_top(d.hours, named("weekly hours", context.mapping, Role::kWeeklyHours));
  repeated_top(d.wage, named("hourly wage", context.mapping, Role::kHourlyWage));
  if (d.wage_outliers > 0) {
    warnings << "warning: " << name << d.wage_outliers << " of the " << d.wage.count
             << " working rows have an hourly wage above " << number(kOutlierFactor)
             << " times the median (" << number(d.wage.median) << "), up to " << number(d.wage.max)
             << "; an unrecoded missing code in earnings, weeks or weekly hours gives such wages\n";
  }

  // A reason that drops many of a table's rows points at a code the mapping misses. The keep
  // filters are left out: they drop rows by design.
  if (context.reasons == nullptr || s.read == 0) return;
  for (std::size_t k = 0; k < s.dropped.size(); ++k) {
    if (k < context.filter_reasons.size() && context.filter_reasons[k]) continue;
    const double share = static_cast<double>(s.dropped[k]) / static_cast<double>(s.read);
    if (!(share > kLargeDropShare)) continue;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", 100.0 * share);
    warnings << "warning: " << name << "\"" << (*context.reasons)[k] << "\" drops " << s.dropped[k]
             << " of the " << s.read << " rows read (" << percent
             << ", more than 5%); check the variable's codes in the mapping\n";
  }
}

}  // namespace importer
