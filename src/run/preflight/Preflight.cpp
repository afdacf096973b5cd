/*
 * Judges a run's input tables once for the whole group, and later loads them against that
 * judgement. Control goes from preflight through check_file on the processes to one byte record
 * per process, which combine merges on process 0 into an outcome that all processes decode alike.
 * The put_ and take_ functions define the byte layout between these steps and must change in
 * pairs. load_checked_table depends on the digests in the summaries, so it comes after a
 * pre-flight whose result is ok.
 */
#include "run/preflight/Preflight.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string_view>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "foundation/Sha256.h"
#include "run/preflight/Agreement.h"
#include "run/preflight/DesignCheck.h"
#include "run/preflight/DesignColumns.h"
#include "run/preflight/WeightConcentration.h"
#include "run/wire/ByteCodec.h"

namespace {

// O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer. Success means
// only that the path opens: a directory opens read-only too, so the reader in check_file can still
// fail and clear `readable`.
bool can_open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// One process's verdict on one table it read.
struct Verdict {
  bool readable = true;  // false: it could not be opened or read by its reader
  std::string error;
  std::vector<std::string> warnings;
  TableSummary summary;
};

Verdict check_file(const std::string& path, const std::vector<RowRule>& rules,
                   const RuleOptions& options) {
  Verdict v;
  v.summary.path = path;
  try {
    // The digest, the size and the parsed table all come from this one read, so the digest stands
    // for exactly the content that the checks saw.
    const std::string bytes = LoadData::ReadFile(path);
    v.summary.sha256 = sha256_hex(bytes);
    v.summary.bytes = bytes.size();
    std::vector<int> row_lines;
    const Matrix table = LoadData::Parse(bytes, path, &row_lines);
    v.summary.rows = table.rows();
    v.summary.cols = table.cols();
    // The lambda refers to row_lines rather than copying it, so it must not outlive this block. It
    // turns a row index of the table into the line of the file that the messages name.
    const RowLine line_of = [&row_lines](int row) { return row_lines[row]; };
    const TableVerdict checked = check_table(table, rules, path, line_of);
    v.error = checked.error;
    std::string concentrated;
    // The weight and design checks run only on a table that check_table passed. They report by
    // throwing InputError, so the first fault ends the checking of this table.
    if (v.error.empty() && options.weights_column) {
      check_survey_weights(table, line_of, path, *options.weights_column);
      concentrated = weight_concentration_warning(table, *options.weights_column, line_of, path);
    }
    std::string lone_clusters;
    if (v.error.empty()) {
      check_design_columns(table, line_of, path, options);
      lone_clusters = check_design_variance(table, path, options);
      check_replicate_totals(table, path, options);
    }
    // These lines are reached only when no check threw. After an InputError the verdict carries
    // the error alone, with no warnings and a category count of 0, which combine does not compare
    // because the error is set.
    v.warnings = checked.warnings;
    if (!concentrated.empty()) v.warnings.push_back(concentrated);
    if (!lone_clusters.empty()) v.warnings.push_back(lone_clusters);
    v.summary.category_count = checked.category_count;
  } catch (const IOException&) {
    v.readable = false;
  } catch (const InputError& e) {
    v.error = e.message();
  }
  return v;
}

// A table's summary in a record, and back; its path is known to both sides.
void put_summary(ByteWriter& r, const TableSummary& s) {
  // The fields carry no tags: take_summary must take them in this same order, or all later values
  // of the record are misread.
  r.put_int(s.rows);
  r.put_int(s.cols);
  r.put_int(s.category_count);
  r.put_text(s.sha256);
  r.put_int(static_cast<std::int64_t>(s.bytes));
}

void take_summary(ByteReader& r, TableSummary& s) {
  s.rows = r.take_int32();
  s.cols = r.take_int32();
  s.category_count = r.take_int32();
  s.sha256 = r.take_text();
  s.bytes = static_cast<std::uintmax_t>(r.take_int());
}

void put_verdict(ByteWriter& r, int index, const Verdict& v) {
  // The table's index leads because a record holds only its own process's share of the tables, so
  // a position in the record does not tell which table is meant.
  r.put_int(index);
  r.put_int(v.readable ? 1 : 0);
  r.put_text(v.error);
  r.put_int(static_cast<std::int64_t>(v.warnings.size()));
  for (const std::string& w : v.warnings) r.put_text(w);
  put_summary(r, v.summary);
}

Verdict take_verdict(ByteReader& r, int& index) {
  Verdict v;
  index = r.take_int32();
  v.readable = r.take_int() == 1;
  v.error = r.take_text();
  // The count written ahead of the warnings tells where they end and the summary begins.
  const std::int64_t warnings = r.take_int();
  for (std::int64_t i = 0; i < warnings; ++i) v.warnings.push_back(r.take_text());
  take_summary(r, v.summary);
  return v;
}

// Process 0: the outcome of the pre-flight from every process's record, with the messages.
ByteWriter combine(const std::vector<std::string>& paths, const std::vector<std::string>& records,
                   const std::string& directory_hint, std::ostream& err) {
  const int size = static_cast<int>(records.size());
  const std::size_t tables = paths.size();
  std::vector<std::vector<int>> not_opened(tables);
  std::vector<Verdict> verdicts(tables);
  for (int rank = 0; rank < size; ++rank) {
    ByteReader r(records[rank], "a pre-flight verdict");
    // A record starts with one '0' or '1' per table, in the order of the paths, followed by
    // verdicts up to its end.
    const std::string opened = r.take_text();
    for (std::size_t t = 0; t < tables; ++t) {
      if (opened[t] != '1') not_opened[t].push_back(rank);
    }
    while (!r.done()) {
      int index = 0;
      Verdict v = take_verdict(r, index);
      // A table that opened but could not be read joins the same list. A process writes a verdict
      // only for a table it opened, so its rank cannot enter the list twice.
      if (!v.readable) not_opened[index].push_back(rank);
      verdicts[index] = std::move(v);
    }
  }

  // Needs at least one path, the base table. When the base table is itself faulty, the other
  // tables are not compared with it, so one bad base does not produce an error for every other
  // year.
  const bool base_usable = not_opened[0].empty() && verdicts[0].error.empty();
  bool ok = true;
  bool any_missing = false;
  for (std::size_t t = 0; t < tables; ++t) {
    const Verdict& v = verdicts[t];
    if (!not_opened[t].empty()) {
      ok = false;
      any_missing = true;
      err << "File not found: " << paths[t];
      // The ranks are listed only when some process could open the table; when all failed, the
      // plain line says enough.
      if (static_cast<int>(not_opened[t].size()) < size) {
        err << " (process " << agreement::rank_list(not_opened[t]) << " of " << size
            << " could not open it)";
      }
      err << "\n";
      continue;
    }
    for (const std::string& w : v.warnings) err << "Warning: " << w << "\n";
    std::string error = v.error;
    if (error.empty() && t > 0 && base_usable) {
      error = category_count_fault(paths[t], v.summary.category_count, paths[0],
                                   verdicts[0].summary.category_count);
    }
    if (!error.empty()) {
      ok = false;
      err << "Error: " << error << "\n";
    }
  }
  if (any_missing && !directory_hint.empty()) err << directory_hint << "\n";
  err << std::flush;

  ByteWriter outcome;
  outcome.put_int(ok ? 1 : 0);
  // Summaries follow only an outcome of 1, and preflight takes them under the same condition.
  if (ok) {
    for (const Verdict& v : verdicts) put_summary(outcome, v.summary);
  }
  return outcome;
}

}  // namespace

PreflightResult preflight(const std::vector<std::string>& paths, const RuleOptions& options,
                          const std::string& directory_hint, MPI_Comm comm, std::ostream& err) {
  int rank = 0;
  int size = 1;
  MPI_Comm_rank(comm, &rank);
  MPI_Comm_size(comm, &size);
  const std::vector<RowRule> rules = row_rules(options);

  // Every process tries to open every table (cheap), so that a table that only some nodes can
  // see is named with those nodes; each reads and checks its share.
  std::string opened;
  for (const std::string& path : paths) opened += can_open(path) ? '1' : '0';
  ByteWriter mine;
  mine.put_text(opened);
  // Tables are dealt out in strides of the group's size: with 7 tables and 3 processes, process 0
  // takes 0, 3 and 6, process 1 takes 1 and 4, and process 2 takes 2 and 5. A process whose rank
  // is beyond the last table checks none but still joins the gather.
  for (std::size_t t = static_cast<std::size_t>(rank); t < paths.size();
       t += static_cast<std::size_t>(size)) {
    // No verdict is needed here, since the '0' in `opened` already makes combine report the table.
    if (opened[t] != '1') continue;
    put_verdict(mine, static_cast<int>(t), check_file(paths[t], rules, options));
  }

  const std::vector<std::string> records = agreement::gather_texts(mine.bytes(), comm);
  ByteWriter outcome;
  if (rank == 0) outcome = combine(paths, records, directory_hint, err);
  const std::string shared_bytes = agreement::broadcast_text(outcome.bytes(), comm);
  ByteReader shared(shared_bytes, "the pre-flight's outcome");

  PreflightResult result;
  result.ok = shared.take_int() == 1;
  if (result.ok) {
    // The paths are not sent, so every process must have been given the same list in the same
    // order for the summaries to fall on the right tables.
    for (const std::string& path : paths) {
      TableSummary s;
      s.path = path;
      take_summary(shared, s);
      result.tables.push_back(std::move(s));
    }
  }
  return result;
}

Matrix load_checked_table(const TableSummary& table, MPI_Comm comm, std::ostream& err) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  std::string fault;
  Matrix loaded;
  try {
    const std::string bytes = LoadData::ReadFile(table.path);
    const std::string digest = sha256_hex(bytes);
    // Equal digests mean the pre-flight's checks still hold for these bytes, so the table is
    // parsed without repeating them.
    if (digest != table.sha256) {
      fault = "Error: " + table.path +
              ": its content differs from the table checked before the first year (SHA-256 " +
              digest + " here, " + table.sha256 +
              " then): replaced during the run, or a different copy on this node";
    } else {
      loaded = LoadData::Parse(bytes, table.path);
    }
  } catch (const IOException& e) {
    fault = "File not found: " + e.file_name();
  } catch (const InputError& e) {
    fault = "Error: " + e.message();
  }
  if (!fault.empty()) err << fault << " (process " << rank << ")\n" << std::flush;
  // A fault is held in `fault` until this point because all processes must meet in this call; one
  // that threw earlier would leave the others waiting. A process whose own load succeeded throws
  // as well when another's failed.
  if (!agreement::all_true(fault.empty(), comm)) throw ReportedFault{1};
  return loaded;
}

std::string directory_hint(const std::string& directory) {
  // With a directory "tables" and a table "a.txt" the appended path is "tablesa.txt"; a directory
  // ending in '/' cannot go wrong this way. A failing stat also gives no note.
  if (directory.empty() || directory.back() == '/') return {};
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  return "Note: the data directory " + directory +
         " is a folder but does not end in '/'; the table names are appended to it as given, so "
         "they were looked for beside it, not in it (write " +
         directory + "/)";
}

RuleOptions rule_options(const RunSettings& s) {
  RuleOptions options;
  options.weights_column = s.weights_column;
  options.cluster_column = s.design.cluster_column;
  options.strata_column = s.design.strata_column;
  if (s.design.replicate_weights) {
    // The pair is first column and count, the form from which check_design_columns derives the
    // last column.
    options.replicate_columns = {s.design.replicate_weights->first,
                                 s.design.replicate_weights->count};
  }
  return options;
}

const TableSummary& summary_of(const PreflightResult& checked, const std::string& path) {
  for (const TableSummary& t : checked.tables) {
    if (t.path == path) return t;
  }
  // An unknown path falls back to the base table's summary. `checked` must be an ok result, since
  // its tables are empty otherwise, and it must outlive the returned reference.
  return checked.tables.front();
}
