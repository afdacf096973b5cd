#pragma once
// The run record run_<gender>.json of the run in progress (schema/RunRecord.h is the record
// itself: its keys, the one writer and the one reader). This file keeps what the record says as
// the run goes on, and writes it when told: the program version, command line, settings, process
// layout, the input tables with their checksums, start and end time and, per year, the samples of
// both sides and how the fits went: each threshold logit of the replication without bootstrap
// draws, and for the bootstrap replications counts of the maximiser's outcomes and of the models'
// fall-back events, so that the record stays small for hundreds of replications of many years. A
// year with a fit that did not converge strongly, or a singular wage regression, is flagged with
// the reasons. The record carries the digest of each kept file's counted rows (KeptFileDigest.h).
//
// Process 0 keeps the record and rewrites the file, whole and crash-safely, whenever a results
// table or a bootstrap file has been rewritten, and once at the end.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run/analysis/Replication.h"
#include "run/record/KeptFileDigest.h"
#include "run/settings/RunSettings.h"
#include "schema/RunRecord.h"

// One input table as the check before the first year read it: its size and the SHA-256
// checksum (lower-case hex) of its bytes.
struct InputTable {
  int year = 0;
  std::string path;
  std::uintmax_t bytes = 0;
  std::string sha256;
  int rows = 0;
  int columns = 0;
  int gender = 0;  // whose table it is; written only in a gap run (-gap 1), which reads both
};

// The processes of the run: world_size processes in `groups` groups of group_size.
struct GroupLayout {
  int world_size = 1;
  int group_size = 1;
  int groups = 1;
};

// The rows of a year's kept files that a resumed run takes over from the files an earlier run
// left: the bootstrap rows, the wage coefficient rows and, with -detail 1, the detail rows (the
// point estimate's first, when the file holds it).
struct KeptRows {
  std::vector<ResultRow> bootstrap;
  std::vector<std::vector<double>> coefficients;
  std::vector<std::vector<double>> detail;
  bool detail_has_point = false;
};

class RecordFile {
 public:
  // A record of a run that starts now, to be written at `path`.
  RecordFile(std::string path, const RunSettings& settings, std::vector<std::string> command_line,
             GroupLayout layout);

  // Inputs, in the order they are read; a path given twice is listed once.
  void add_input(const InputTable& table);

  // Output files, named relative to the record's folder.
  void set_results_file(const std::string& name);
  void set_bootstrap_file(int year, const std::string& name);
  void set_coefficient_file(int year, const std::string& name);

  // The year's replication without bootstrap draws: its sides, every fit and the events (with
  // -detail 1 its row is the first of the year's detail file).
  void set_point_estimate(int year, const Replication& point);
  // Adds one bootstrap replication of the year to the year's counts and to the digests of its
  // files.
  void add_bootstrap_replication(int year, const Replication& replication);

  // Why the year is flagged, one reason a line (empty when it is not, or unknown).
  std::vector<std::string> flags(int year) const;

  // This run continues the one `previous` records (-resume 1) and keeps, of year k, the
  // bootstrap replications kept[k] on file, the ones `previous` counts: the record keeps the
  // earlier start time, adds this start to the times the run was resumed, and takes over the
  // counts of those replications, their rows (for the files' digests) and the names of their
  // bootstrap files.
  void continue_from(const RunRecord& previous, const std::vector<KeptRows>& kept);

  // Status "finished" (ok) or "failed", with the end time.
  void finish(bool ok);
  // Status "interrupted" (stopped by a signal), with the end time.
  void mark_interrupted();

  // The import's metadata (import.json of the data folder, whose tables are this run's inputs),
  // copied verbatim under "import".
  void set_import(const nlohmann::ordered_json& metadata) { import_ = metadata; }

  // The year's replication without draws, null before it is done.
  const Replication* point_estimate(int year) const;

  // Rewrites the file crash-safely. Raises UnwritableOutput(path) when it cannot be written.
  void save() const;

  // The record as it stands, as the schema holds it (what save() writes).
  RunRecord record() const;
  // The record's text as saved.
  std::string text(int indent = -1) const;

  const std::string& path() const { return path_; }

 private:
  // Counts over a year's bootstrap replications so far.
  struct BootstrapCounts {
    int replications = 0;
    std::map<RetVal, long> outcomes;
    long singular_starts = 0;
    long singular = 0;
    int flagged_replications = 0;
    int nonfinite_replications = 0;  // replications with an estimate that is not finite
    // The counted rows, as the year's bootstrap, coefficient and detail files hold them.
    KeptFileText file;
    KeptFileText coefficients;
    KeptFileText detail;
  };
  struct YearEntry {
    bool has_point = false;
    Replication point;
    KeptFileText detail_point;  // the point estimate's row of the detail file
    BootstrapCounts bootstrap;
  };

  RecordYear year_record(int year, const YearEntry& entry) const;

  std::string path_;
  RunSettings settings_;
  std::vector<std::string> command_line_;
  GroupLayout layout_;
  std::vector<InputTable> inputs_;
  std::string results_file_;
  std::map<int, std::string> bootstrap_files_;
  std::map<int, std::string> coefficient_files_;
  std::map<int, std::string> detail_files_;
  std::map<int, YearEntry> years_;
  std::string started_;
  std::vector<std::string> resumed_at_;
  std::string finished_;
  std::string status_ = "running";
  nlohmann::ordered_json import_;  // null: no import metadata
};

// The name the record gives a maximiser outcome: "strong", "weak", "no_improvement", "limit",
// else the lower-case name of the code.
const char* outcome_name(RetVal outcome);

// The number of bootstrap replications of `year` whose fits `record` counts (0 when it has no
// counts for that year).
int recorded_replications(const RunRecord& record, int year);

// The coefficient row of a replication as the coefficient file holds it: [year, the year side's
// second-step coefficients, the base side's].
std::vector<double> coefficient_row(int year, const Replication& replication);

// The detail row of a replication as the detail file holds it: [year, replication, groups...].
std::vector<double> detail_file_row(int year, int replication, const std::vector<double>& detail);

// The current time in UTC, e.g. "2026-12-31T12:00:00Z".
std::string utc_timestamp();
