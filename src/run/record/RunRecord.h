#pragma once
// The run record run_<gender>.json: how a set of results was made (program version, command
// line, settings, process layout, the input tables with their checksums, start and end time)
// and, per year, the samples of both sides and how the fits went: each threshold logit of the
// replication without bootstrap draws, and for the bootstrap replications counts of the
// maximiser's outcomes and of the models' fall-back events, so that the record stays small for
// hundreds of replications of many years. A year with a fit that did not converge strongly, or
// a singular wage regression, is flagged with the reasons.
//
// Process 0 keeps the record and rewrites the file, whole and crash-safely, whenever a results
// table or a bootstrap file has been rewritten, and once at the end.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run/analysis/Replication.h"
#include "run/record/BootstrapFileDigest.h"
#include "run/settings/RunSettings.h"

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

class RunRecord {
 public:
  // A record of a run that starts now, to be written at `path`.
  RunRecord(std::string path, const RunSettings& settings, std::vector<std::string> command_line,
            GroupLayout layout);

  // Inputs, in the order they are read; a path given twice is listed once.
  void add_input(const InputTable& table);

  // Output files, named relative to the record's folder.
  void set_results_file(const std::string& name);
  void set_bootstrap_file(int year, const std::string& name);
  void set_coefficient_file(int year, const std::string& name);

  // The year's replication without bootstrap draws: its sides, every fit and the events.
  void set_point_estimate(int year, const Replication& point);
  // Adds one bootstrap replication of the year to the year's counts.
  void add_bootstrap_replication(int year, const Replication& replication);

  // Why the year is flagged, one reason a line (empty when it is not, or unknown).
  std::vector<std::string> flags(int year) const;

  // This run continues the one `previous` records (-resume 1) and keeps, of year k, the
  // bootstrap replications kept[k] on file, the ones `previous` counts (recorded_replications):
  // the record keeps the earlier start time, adds this start to the times the run was resumed,
  // and takes over the counts of those replications, their rows (for the file's digest) and the
  // names of their bootstrap files. Raises InputError naming the record when a count it takes
  // over is malformed.
  void continue_from(const nlohmann::json& previous,
                     const std::vector<std::vector<ResultRow>>& kept);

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

  // The record as written, keys in the order of the format.
  nlohmann::ordered_json to_json() const;

  // The record's text as saved, and that text read back. A path or command-line word that is not
  // UTF-8 (a folder named in Latin-1, say) cannot be JSON text: its bad bytes become U+FFFD, so
  // the record still names the run, and a resume reads and compares what was saved.
  std::string text(int indent = -1) const;
  nlohmann::json as_saved() const;

  const std::string& path() const { return path_; }

 private:
  // Counts over a year's bootstrap replications so far.
  struct BootstrapCounts {
    int replications = 0;
    std::map<RetVal, long> outcomes;
    long reached_line_242 = 0;
    long singular = 0;
    int flagged_replications = 0;
    int nonfinite_replications = 0;  // replications with an estimate that is not finite
    BootstrapFileText file;          // the counted rows, as the bootstrap file holds them
  };
  struct YearEntry {
    bool has_point = false;
    Replication point;
    BootstrapCounts bootstrap;
  };

  nlohmann::ordered_json year_json(int year, const YearEntry& entry) const;
  // With -detail 1: the layout of the detail files and the design-row entries of each group.
  nlohmann::ordered_json detail_json() const;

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
int recorded_replications(const nlohmann::json& record, int year);

// The digest `record` gives of the bootstrap file of `year` holding the replications it counts
// ("bootstrap_file_sha256"), or "" when it gives none.
std::string recorded_bootstrap_sha256(const nlohmann::json& record, int year);

// The current time in UTC, e.g. "2026-12-31T12:00:00Z".
std::string utc_timestamp();
