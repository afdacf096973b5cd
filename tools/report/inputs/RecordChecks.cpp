/*
 * Compares the settings in run records, and holds the files read against the counts and SHA-256
 * digests the records give. Differences are gathered as phrases in one list, which the callers
 * find empty or join into a single InputError. Counted rows are checked by writing them out again
 * in the estimator's layout and hashing that text. A record counts the rows of its own run, so
 * take_counted has to trim a run's replications before pool_replications appends another's;
 * afterwards the appended rows would look uncounted and be cut.
 */
#include "report/inputs/RecordChecks.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SaveData.h"
#include "foundation/Sha256.h"
#include "report/inputs/ReplicateFormula.h"

namespace {

template <typename T>
std::string shown(const std::optional<T>& value) {
  return value ? std::to_string(*value) : std::string("not recorded");
}

std::string weights_text(const RunRecord& r) {
  // The flag tells a record that is silent about weights from one that states there were none; an
  // empty weights_column alone could mean either.
  if (!r.weights_column_recorded) return "not recorded";
  return r.weights_column ? "column " + std::to_string(*r.weights_column) : "none";
}

std::string wage_weights_text(const RunRecord& r) {
  if (!r.wage_weights) return "not recorded";
  return *r.wage_weights ? "weighted" : "unweighted";
}

// Adds "what A and B" when both records give the value and the values differ.
void compare(std::vector<std::string>& out, const char* what, bool both_known, bool differ,
             const std::string& a, const std::string& b) {
  if (both_known && differ) out.push_back(std::string(what) + " " + a + " and " + b);
}

template <typename T>
void compare(std::vector<std::string>& out, const char* what, const std::optional<T>& a,
             const std::optional<T>& b) {
  // A setting that one record leaves out is no difference. Both texts are built before that is
  // decided, so shown has to accept an empty optional.
  compare(out, what, a && b, a != b, shown(a), shown(b));
}

std::string column_text(const std::optional<int>& column) {
  return column ? std::to_string(*column) : std::string("none");
}

std::string replicates_text(const RunRecord& r) {
  if (!r.replicate_count) return "none";
  return std::to_string(*r.replicate_count) + " from column " + shown(r.replicate_first);
}

std::string variance_text(const RunRecord& r) {
  if (r.replicate_variance.empty()) return "none";
  // A missing replicate_fay is passed as 0. Where no formula results, the recorded name is shown
  // as it stands.
  const std::optional<ReplicateFormula> formula =
      replicate_formula(r.replicate_variance, r.replicate_fay.value_or(0));
  return formula ? replicate_formula_label(*formula) : r.replicate_variance;
}

// For messages alone; the comparisons use the full digests.
std::string short_digest(const std::string& digest) { return digest.substr(0, 12); }

// The digest the estimator records for a year's bootstrap file: of the file that holds exactly the
// first `count` replications, in the writer's layout (SaveData's table of rows [year, r1..r5]).
// Rows written after the record's last update are not part of it; a cut or edited number, or a
// row of another run, changes it.
std::string counted_rows_sha256(const BootstrapYear& year, std::size_t count) {
  // Needs count <= year.replications.size(), which take_counted ensures by throwing first. The
  // header is made for count rows, not for the rows held, so rows appended later do not change the
  // digest.
  std::string text = SaveData::Header(static_cast<int>(count), 6);
  for (std::size_t r = 0; r < count; ++r) {
    std::array<double, 6> row{};
    row[0] = year.year;
    // The year takes column 0, which moves r1 to column 1 and r5 to column 5.
    for (std::size_t q = 0; q < 5; ++q) row[q + 1] = year.replications[r][q];
    SaveData::AppendRow(text, row.data(), 6);
  }
  return sha256_hex(text);
}

}  // namespace

// An empty result means that no difference was found, not that the records are complete: several
// settings are passed over when one side lacks them. Those compared with a plain true are judged
// in any case, a missing entry standing for its default, such as the forward order.
std::vector<std::string> record_differences(const RunRecord& a, const RunRecord& b, bool pooling) {
  std::vector<std::string> out;
  compare(out, "gender", a.gender, b.gender);
  compare(out, "base year", a.base_year, b.base_year);
  // Without pooling these may differ, so that a point run and a bootstrap run, or runs over
  // different years, can be joined.
  if (pooling) {
    compare(out, "start year", a.start_year, b.start_year);
    compare(out, "end year", a.end_year, b.end_year);
    compare(out, "bootstrap", a.bootstrap, b.bootstrap);
  }
  compare(out, "survey weights", a.weights_column_recorded && b.weights_column_recorded,
          a.weights_column != b.weights_column, weights_text(a), weights_text(b));
  compare(out, "wage regression", a.wage_weights && b.wage_weights,
          a.wage_weights != b.wage_weights, wage_weights_text(a), wage_weights_text(b));
  compare(out, "group size", a.group_size, b.group_size);
  // Integrated hours categories and drawn PIT values give different estimates; a record without
  // the entry is of a run with drawn values.
  const auto pit = [](const RunRecord& r) { return r.pit_mode.empty() ? "drawn" : r.pit_mode; };
  compare(out, "PIT values", true, a.pit_mode != b.pit_mode, pit(a), pit(b));
  // Counterfactuals at the base year's centring are other estimates than at the year's own.
  const auto centring = [](const RunRecord& r) { return r.base_centring ? "base" : "own"; };
  compare(out, "centring of the counterfactuals", true, a.base_centring != b.base_centring,
          centring(a), centring(b));
  // The reverse chain's counterfactuals are other estimates than the forward chain's.
  const auto order = [](const RunRecord& r) {
    return r.order.value_or(1) == 2 ? "reverse" : "forward";
  };
  compare(out, "order of the chain", true, a.order.value_or(1) != b.order.value_or(1), order(a),
          order(b));
  // A gap between the genders is another quantity than a change from the base year.
  const auto comparison = [](const RunRecord& r) {
    return r.gap ? "gender gap (-gap 1)" : "change from the base year";
  };
  compare(out, "comparison", true, a.gap != b.gap, comparison(a), comparison(b));
  // The detail files are of one run: its point estimate and its replications, as the
  // decomposition's; a run without them would leave the detailed report to another run's.
  const auto detail = [](const RunRecord& r) { return r.detail ? "on (-detail 1)" : "off"; };
  compare(out, "detailed decomposition", true, a.detail != b.detail, detail(a), detail(b));
  // The design shapes the replications, not the point estimate: runs whose replications are
  // taken together must share it. A point run cannot name it (the estimator refuses the design
  // options without replications), so a point run's record is joined with any bootstrap run's.
  if (pooling || (a.bootstrap == std::optional<bool>(true) && b.bootstrap == a.bootstrap)) {
    compare(out, "cluster column", true, a.cluster_column != b.cluster_column,
            column_text(a.cluster_column), column_text(b.cluster_column));
    compare(out, "stratum column", true, a.strata_column != b.strata_column,
            column_text(a.strata_column), column_text(b.strata_column));
    compare(out, "replicate weights", true,
            a.replicate_count != b.replicate_count || a.replicate_first != b.replicate_first,
            replicates_text(a), replicates_text(b));
    compare(out, "replicate variance", true,
            a.replicate_variance != b.replicate_variance || a.replicate_fay != b.replicate_fay,
            variance_text(a), variance_text(b));
  }
  const std::map<int, RecordInput> b_inputs = inputs_by_year(b);
  for (const auto& [year, input] : inputs_by_year(a)) {
    const auto other = b_inputs.find(year);
    // A year found in one record alone, or lacking a digest on either side, gives nothing to
    // compare and is not reported.
    if (other == b_inputs.end() || input.sha256.empty() || other->second.sha256.empty()) continue;
    // The parenthesis opened in the label is closed after the second digest, giving "input table
    // of 2000 (SHA-256 ... and ...)". The temporary string behind c_str() lives until compare
    // returns.
    compare(out, ("input table of " + std::to_string(year) + " (SHA-256").c_str(), true,
            input.sha256 != other->second.sha256, short_digest(input.sha256) + "...",
            short_digest(other->second.sha256) + "...)");
  }
  return out;
}

namespace {

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

}  // namespace

void require_same_estimates(const RunRecord& a, const RunRecord& b) {
  const std::vector<std::string> differences = record_differences(a, b, false);
  if (differences.empty()) return;
  throw InputError(a.path + " and " + b.path + " describe runs whose estimates differ (" +
                   joined(differences) +
                   "): their files cannot be joined in one report; report each run by itself");
}

void require_poolable(const RunRecord& first, const RunRecord& other) {
  // Comparing with an optional that holds true refuses a record with no bootstrap flag as well as
  // one that says false.
  if (other.bootstrap != std::optional<bool>(true) || other.bootstrap_files.empty()) {
    throw InputError(other.path + " describes no bootstrap files, so there is nothing to pool");
  }
  if (first.replicate_count || other.replicate_count) {
    // The message names the first of the two that has replicate weights.
    const RunRecord& replicated = first.replicate_count ? first : other;
    throw InputError(replicated.path +
                     " describes a run with the survey's replicate weights, which are fixed, not "
                     "drawn: another run gives the same replicates again, and pooling would count "
                     "each twice");
  }
  // Settings are compared before seeds, so a user with runs of different studies learns that
  // first, rather than being told to change the seed.
  std::vector<std::string> differences = record_differences(first, other, true);
  if (!differences.empty()) {
    throw InputError(first.path + " and " + other.path +
                     " describe bootstrap runs of different settings (" + joined(differences) +
                     "): only runs that differ in their seed alone can be pooled");
  }
  // record_differences does not look at seeds, so a missing one has to be caught here. Past this
  // check both optionals hold a value and can be dereferenced.
  if (!first.seed || !other.seed) {
    throw InputError((first.seed ? other.path : first.path) +
                     " does not record the seed, so the runs cannot be shown to draw different "
                     "replications");
  }
  if (*first.seed == *other.seed) {
    throw InputError(first.path + " and " + other.path + " record the same seed " +
                     std::to_string(*first.seed) +
                     ": their replications are the same draws, and pooling them would count each "
                     "twice; grow a bootstrap with a run of another -seed");
  }
}

void require_other_order(const RunRecord& reported, const RunRecord& other) {
  // The other order's run differs in its order, and may differ in its detail files (the
  // comparison reads only the levels); everything else must be the reported run's.
  RunRecord same_order = other;
  // Overwriting the two fields in a copy takes exactly them out of the comparison, while
  // record_differences still judges the rest.
  same_order.order = reported.order;
  same_order.detail = reported.detail;
  std::vector<std::string> differences = record_differences(reported, same_order, false);
  // The replications are paired by their number: both runs must draw the same weights.
  if (!reported.bootstrap_files.empty() && !other.bootstrap_files.empty()) {
    // With bootstrap files on one side or none there are no pairs, so the seeds may differ. A seed
    // that one record lacks is passed over.
    compare(differences, "seed", reported.seed, other.seed);
  }
  if (differences.empty()) return;
  throw InputError(reported.path + " and " + other.path +
                   " describe runs that differ in more than the order of the chain (" +
                   joined(differences) +
                   "): the orders can be compared only between runs of the same study");
}

// An empty result means there is nothing to warn about, and a record without a status is treated
// as finished. For an unfinished run the same description goes into the exception or, when
// allowed, into the returned warning.
std::string unfinished_warning(const RunRecord& record, bool allow_unfinished) {
  if (record.status.empty() || record.status == "finished") return "";
  std::string saved;
  for (const auto& [year, entry] : record.years) {
    if (!entry.replications) continue;
    // Builds text such as "2000: 120 of 500, 2005: 40 of 500". The "of" part is dropped when the
    // record gives no iterations.
    saved += (saved.empty() ? "" : ", ") + std::to_string(year) + ": " +
             std::to_string(*entry.replications) +
             (record.iterations ? " of " + std::to_string(*record.iterations) : std::string());
  }
  const std::string what =
      record.path + ": the run is not finished (status \"" + record.status + "\"" +
      (record.status == "running" ? ": still running, or stopped without a word" : "") + ")" +
      (saved.empty() ? std::string() : "; replications on file: " + saved);
  if (!allow_unfinished) {
    throw InputError(what +
                     ". Finish it (-resume 1), or give --unfinished to report what it saved, "
                     "marked as unfinished");
  }
  return what + "; these are provisional results";
}

// Trims the years in place. A year that the record does not list, or lists without a count, keeps
// the rows it has and is not checked.
void take_counted(const RunRecord& record, std::vector<BootstrapYear>& years,
                  std::vector<std::string>& notes) {
  for (BootstrapYear& year : years) {
    const auto entry = record.years.find(year.year);
    if (entry == record.years.end()) continue;
    const RecordYear& counted = entry->second;
    if (!counted.replications) continue;
    const std::size_t wanted = static_cast<std::size_t>(*counted.replications);
    const std::size_t held = year.replications.size();
    // Must come before the digest, which reads the first wanted replications without checking that
    // they exist.
    if (held < wanted) {
      throw InputError(year.file + " holds " + std::to_string(held) + " replications, but " +
                       record.path + " counts " + std::to_string(wanted) +
                       ": it is not the file the record describes");
    }
    // A record without a digest is checked by its count alone.
    if (!counted.bootstrap_sha256.empty() &&
        counted_rows_sha256(year, wanted) != counted.bootstrap_sha256) {
      throw InputError(year.file + ": not the bootstrap file that " + record.path +
                       " counts (the SHA-256 of its " + std::to_string(wanted) +
                       " counted replications, written as the estimator writes them, differs "
                       "from the record's); it was changed or replaced after the run wrote it");
    }
    // With 200 counted and 203 held, the note names replications 201 to 203 and the first 200
    // stay. This comes after the digest check, so nothing is cut from a file that fails it.
    if (held > wanted) {
      notes.push_back(year.file + ": replications " + std::to_string(wanted + 1) + " to " +
                      std::to_string(held) + " are not counted by " + record.path +
                      " (written after its last update) and are left out");
      year.replications.resize(wanted);
    }
  }
}

// Finds for each file the record that vouches for it, then compares digests. The kind picks which
// digest, which listed paths and how many rows are used.
void check_kept_files(const std::vector<RunRecord>& records,
                      const std::vector<std::pair<int, std::string>>& files, KeptFile kind) {
  const bool detail = kind == KeptFile::detail;
  for (const auto& [year, path] : files) {
    const RunRecord* by = nullptr;
    const RecordYear* counted = nullptr;
    for (const RunRecord& record : records) {
      const RecordYear* entry = year_of(record, year);
      // One branch is a temporary, so the conditional yields a copy, and binding it to the
      // reference keeps it alive for the rest of the loop body.
      const std::string& digest = entry == nullptr ? std::string()
                                  : detail         ? entry->detail_sha256
                                                   : entry->coefficients_sha256;
      if (digest.empty()) continue;
      const std::map<int, std::string>& listed =
          detail ? record.detail_files : record.coefficient_files;
      const auto named = listed.find(year);
      const bool names_it = named != listed.end() && named->second == path;
      // The first record with a digest for the year serves as a fallback; one that lists this very
      // path replaces it and ends the search. This matters when several records cover the same
      // year.
      if (by == nullptr || names_it) {
        by = &record;
        counted = entry;
      }
      if (names_it) break;
    }
    // No record holds a digest for this year, so the file passes unchecked.
    if (counted == nullptr) continue;
    // The detail file holds the point estimate's row before the counted replications'.
    const int rows = counted->replications.value_or(0) + (detail ? 1 : 0);
    const Matrix table = LoadData().LoadTxt(path);
    // A short table is formatted with the rows it has, so that no row beyond its end is asked for;
    // the row count below then refuses it. For a detail file with 200 counted replications, 201
    // rows are hashed, and later rows do not affect the result.
    const std::string found =
        sha256_hex(SaveData::Format(table, std::min(rows, table.rows()), table.cols()));
    if (table.rows() < rows ||
        found != (detail ? counted->detail_sha256 : counted->coefficients_sha256)) {
      throw InputError(path + ": not the " + (detail ? "detail" : "wage coefficient") +
                       " file that " + by->path + " counts (the SHA-256 of its " +
                       std::to_string(rows) +
                       " counted rows, written as the estimator writes them, differs from the "
                       "record's); it was changed or replaced after the run wrote it");
    }
  }
}

// Appends the second run's replications behind the first's, year by year, so the first run's keep
// their positions. Source serves the error message alone. Nothing is changed when the years do not
// match, because that is checked first.
void pool_replications(std::vector<BootstrapYear>& into, std::vector<BootstrapYear> more,
                       const std::string& source) {
  const auto years_of = [](const std::vector<BootstrapYear>& set) {
    std::vector<int> out;
    for (const BootstrapYear& y : set) out.push_back(y.year);
    return out;
  };
  // The lists must agree in order too, since the loop below pairs the years by index.
  if (years_of(into) != years_of(more)) {
    const std::vector<int> a = years_of(into);
    const std::vector<int> b = years_of(more);
    std::vector<int> only;
    // Needs both lists sorted by year without repeats; unequal lists then leave at least one year
    // for front(). For 2000, 2005 against 2000, 2010 the result is 2005, 2010, and 2005 is named.
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
    throw InputError(source + ": the pooled runs have bootstrap files of different years (year " +
                     std::to_string(only.front()) + " is in one only)");
  }
  for (std::size_t k = 0; k < into.size(); ++k) {
    // The joined names let later messages point to both files.
    into[k].file += ", " + more[k].file;
    for (Levels& levels : more[k].replications) into[k].replications.push_back(levels);
  }
}
