/*
 * Turns an import's per-table statistics into a report on one stream and warnings on another.
 * print_summary passes once over the tables, prints a line for each, hands it to
 * print_distribution and warn_table, and groups by gender those that kept rows. The count of
 * tables written, the check of M, the search for missing years and the estimator commands all work
 * from that grouping, so a table without kept rows counts as absent there. Tables must come in
 * year order within a gender, because the first and last years are read off the ends of each
 * group.
 */
#include "Summary.h"

#include <cstdio>
#include <map>
#include <set>

#include "DesignOptionsText.h"
#include "data/DomainRules.h"
#include "data/SurveyTable.h"

namespace importer {
namespace {

const char* gender_word(int gender) { return gender == 1 ? "men" : "women"; }

// Counts {0, 3, 2} with names a, b, c give "b: 3, c: 2". An empty result means that no count was
// non-zero, and print_summary uses it as that test. Both vectors are read at the same index, so
// names must be at least as long as counts.
std::string reasons_text(const std::vector<long>& counts, const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] == 0) continue;
    text += (text.empty() ? "" : ", ") + names[k] + ": " + std::to_string(counts[k]);
  }
  return text;
}

std::string codes_text(const std::vector<int>& codes) {
  std::string text;
  for (int c : codes) text += (text.empty() ? "" : ", ") + std::to_string(c);
  return text;
}

// Warnings about one table: the faults for which the estimator's table check would refuse it
// (its own sample checks, on the same facts), and the kept rows that break its warning rules.
void warn_table(const OutputTable& t, const std::vector<RowRule>& rules, std::ostream& warnings) {
  const TableStats& s = t.stats;
  const std::string name = std::to_string(t.year) + " " + gender_word(t.gender) + ": ";
  // One message is enough for an empty table; returning here keeps the checks below from adding
  // faults about a sample that has no rows.
  if (s.kept == 0) {
    warnings << "warning: " << name << "every row is dropped; no table is written\n";
    return;
  }
  for (const std::string& fault : s.facts.faults()) {
    warnings << "warning: " << name << "the estimator would refuse the table: " << fault << "\n";
  }
  // The counts in s.warned pair with the rules by position, so they must have been gathered with
  // the same rules in the same order as the list passed in.
  for (std::size_t r = 0; r < s.warned.size(); ++r) {
    if (s.warned[r] == 0) continue;
    warnings << "warning: " << name << "column " << rules[r].column << " in " << s.warned[r]
             << (s.warned[r] == 1 ? " kept row: " : " kept rows: ") << rules[r].requirement << "\n";
  }
}

// ", cluster SERIAL in 21, stratum STRATA in 22, replicate weights REPWTP1..REPWTP160 in 23..182"
std::string design_text(const DesignColumns& d) {
  std::string text;
  if (d.cluster >= 0)
    text += ", cluster " + d.cluster_variable + " in " + std::to_string(d.cluster);
  if (d.stratum >= 0)
    text += ", stratum " + d.stratum_variable + " in " + std::to_string(d.stratum);
  if (!d.replicate_names.empty()) {
    // The replicate weights fill consecutive columns, so the last follows from the first and the
    // count: 160 weights from column 23 end in 23 + 160 - 1 = 182.
    const int last = d.replicate_first + static_cast<int>(d.replicate_names.size()) - 1;
    text += ", " + std::to_string(d.replicate_names.size()) + " replicate weights " +
            d.replicate_names.front() + ".." + d.replicate_names.back() + " in " +
            std::to_string(d.replicate_first) + ".." + std::to_string(last);
  }
  return text;
}

}  // namespace

// A table without kept rows gives 0, and its facts are not asked for a largest value.
int hours_thresholds(const TableStats& stats) {
  return stats.kept > 0 ? survey::largest_code_to_int(stats.facts.largest_hours()) : 0;
}

// input.reasons must not be null, as it is dereferenced at once; input.design may be null.
void print_summary(const SummaryInput& input, std::ostream& out, std::ostream& warnings) {
  const std::string no_table = reasons_text(input.no_table, *input.reasons);
  if (!no_table.empty()) {
    long total = 0;
    for (long n : input.no_table) total += n;
    out << "rows without a usable year or gender: " << total << " (" << no_table << ")\n";
  }

  const std::vector<RowRule> rules = row_rules(RuleOptions{});  // those of the RowMapper
  std::map<int, std::vector<const OutputTable*>> by_gender;
  for (const OutputTable* t : input.tables) {
    const TableStats& s = t->stats;
    char share[32];
    // The share is of kept rows, not of rows read: 750 selected of 1000 kept prints 75.0%. The
    // test on kept avoids a division by zero for an empty table.
    std::snprintf(share, sizeof share, "%.1f%%",
                  s.kept > 0 ? 100.0 * static_cast<double>(s.facts.selected_rows()) / s.kept : 0.0);
    const std::string reasons = reasons_text(s.dropped, *input.reasons);
    out << t->year << " " << gender_word(t->gender) << ": " << s.read << " read, " << s.kept
        << " kept, " << s.read - s.kept << " dropped"
        << (reasons.empty() ? "" : " (" + reasons + ")") << "; " << share << " working, K "
        << hours_thresholds(s) << ", M " << s.facts.category_count() << "\n";
    print_distribution(*t, input.distribution, out, warnings);
    warn_table(*t, rules, warnings);
    // A gender enters the map only together with a table, so no group is ever empty and the
    // front() and back() calls below are valid.
    if (s.kept > 0) by_gender[t->gender].push_back(t);
  }
  std::size_t written = 0;
  for (const auto& [gender, tables] : by_gender) written += tables.size();

  for (const auto& [gender, tables] : by_gender) {
    // Grouping the years by M makes the check simple: more than one key means that the years
    // disagree, and the groups then show which years have which M.
    std::map<int, std::vector<int>> years_by_m;
    for (const OutputTable* t : tables)
      years_by_m[t->stats.facts.category_count()].push_back(t->year);
    if (years_by_m.size() > 1) {
      warnings << "warning: " << gender_word(gender)
               << ": M (the largest region code among the working rows) differs between years:";
      for (const auto& [m, years] : years_by_m) {
        warnings << " M " << m << " in " << codes_text(years) << ";";
      }
      warnings << " the estimator needs the base year's M in every year\n";
    }
    const int first = tables.front()->year;
    const int last = tables.back()->year;
    std::vector<int> gaps;
    std::set<int> present;
    for (const OutputTable* t : tables) present.insert(t->year);
    // Tables for 2000, 2001 and 2004 give the gaps 2002 and 2003. Only years between the first and
    // last table are looked at, so a year missing at either end goes unreported.
    for (int y = first; y <= last; ++y) {
      if (present.count(y) == 0) gaps.push_back(y);
    }
    if (!gaps.empty()) {
      warnings << "warning: " << gender_word(gender) << ": no table for " << codes_text(gaps)
               << "; the estimator needs one for every year from -startyear to -endyear\n";
    }
  }

  // A design without columns is treated like none. Past this test, design being true also
  // guarantees that the pointer can be dereferenced.
  const bool design = input.design != nullptr && input.design->count() > 0;
  out << "wrote " << written << (written == 1 ? " table" : " tables") << " of "
      << (design           ? input.columns
          : input.weighted ? 21
                           : 20)
      << " columns into " << input.out_dir
      << (input.weighted ? " (survey weight in column 20" : " (no survey weight")
      << (design ? design_text(*input.design) : "") << ")\n";
  if (!input.removed.empty()) {
    out << "removed from " << input.out_dir << " the earlier import's "
        << (input.removed.size() == 1 ? "table" : "tables") << " that this import does not write: ";
    // At most three names are listed, to keep the line short: with five removed tables it ends in
    // "and 2 more".
    for (std::size_t k = 0; k < input.removed.size() && k < 3; ++k) {
      out << (k > 0 ? ", " : "") << input.removed[k];
    }
    if (input.removed.size() > 3) out << " and " << input.removed.size() - 3 << " more";
    out << "\n";
  }
  // The first year is the base year; the years start after it, since the base year's changes
  // are zero by definition (with one year, that year is all there is). The PIT values are
  // integrated, as results for publication should be: no simulation noise, the same estimates
  // on any number of processes.
  const auto command = [&](int gender, const std::vector<const OutputTable*>& tables) {
    // Tables for 1990, 1991 and 1992 give base 1990, start 1991 and end 1992; a single table for
    // 1990 gives 1990 for all three. The start is the second table's year, not base + 1, so it is
    // a year that has a table.
    const int base = tables.front()->year;
    const int start = tables.size() > 1 ? tables[1]->year : base;
    return "  mpiexec -n 4 earndecomp -d " + input.out_dir + " -gender " + std::to_string(gender) +
           " -startyear " + std::to_string(start) + " -endyear " +
           std::to_string(tables.back()->year) + " -baseyear " + std::to_string(base) +
           " -integrate 1";
  };
  out << "run the estimator on them with:\n";
  for (const auto& [gender, tables] : by_gender) {
    out << command(gender, tables) << (input.weighted ? " -weights 20" : "") << "\n";
  }
  if (!design) return;
  // The weighting is passed to design_runs and each run brings its own options, so "-weights 20"
  // is not appended here as it is for the plain command.
  for (const DesignRun& run : design_runs(*input.design, input.weighted)) {
    const bool replicates = run.name == "replicate_weights";
    out << (replicates ? "standard errors from the survey's replicate weights:\n"
                       : "standard errors from the bootstrap by cluster within strata:\n");
    for (const auto& [gender, tables] : by_gender) {
      out << command(gender, tables) << " " << run.options << "\n";
    }
    if (replicates) out << "  (" << kVarianceFormulaNote << ")\n";
  }
}

}  // namespace importer
