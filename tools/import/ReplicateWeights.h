#pragma once
// The names of a survey's replicate weights, as [design] gives them: a pattern with one `*`
// standing for the replicate's number ("REPWTP*": REPWTP1, REPWTP2, ...), a range of numbered
// names ("REPWTP1" to "REPWTP160"), or a list. Replicate r of the estimator is the r-th name:
// the order is the number in the name, never the order of the extract's columns, so that an
// extract whose columns were reordered (or sorted as text: 1, 10, 100, 101, ...) gives the same
// tables. Every replicate of the series is needed, since the variance formulas divide by the
// number of replicates: a gap in the numbers is an error.
#include <string>
#include <vector>

namespace importer {

// The estimator reads 2 to this many replicate weights (-repweights C:N).
inline constexpr long kMostReplicateWeights = 100000;

// A name split into its text and its trailing decimal number ("REPWTP17": "REPWTP", 17, 2 digits).
struct NumberedName {
  std::string prefix;
  long number = -1;  // -1: the name does not end in digits
  int digits = 0;
};
NumberedName split_numbered(const std::string& name);

// The names `from` to `to`: the same text followed by the numbers from..to. When `from`'s number
// is written with leading zeros ("REPWTP001"), every number is padded to that width, which `to`
// must have too. Returns an empty list and sets `fault` when the two do not form such a range.
std::vector<std::string> expand_range(const std::string& from, const std::string& to,
                                      std::string& fault);

// Whether `pattern` is a valid pattern: exactly one '*', and not at the start of the name only
// ("*" alone would match every numbered variable).
bool valid_pattern(const std::string& pattern);

// The variables that match `pattern` (the `*` standing for one or more decimal digits), ordered
// by that number. Sets `fault` (and returns an empty list) when none or only one matches, when
// two names give the same number ("REPWTP01" and "REPWTP1"), or when a number between the
// smallest and the largest is missing.
std::vector<std::string> match_pattern(const std::string& pattern,
                                       const std::vector<std::string>& variables,
                                       std::string& fault);

}  // namespace importer
