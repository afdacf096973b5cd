#pragma once
// Everything the two drivers of a run keep besides the estimates themselves: the output folder,
// the run record, the results table, the check of every table before the first year, the list of
// inputs, the warnings of flagged years, and how a run finishes or fails. The lockstep run (every
// process runs every year) and the run in process groups (world process 0 prints and writes what
// the groups send it) differ only in who learns of a fault, which `Drive` names.
//
// World process 0 keeps the record and the results table; the other processes hold neither and
// their calls change nothing, so the drivers call every step on every process.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/analysis/Replication.h"
#include "run/preflight/Preflight.h"
#include "run/record/CoefficientFile.h"
#include "run/record/ProgressLine.h"
#include "run/record/ResultsTable.h"
#include "run/record/RunRecord.h"
#include "run/settings/RunSettings.h"

class RunBookkeeping {
 public:
  enum class Drive {
    // Every process runs every year: a fault in the input is seen, or agreed on, by every
    // process, so the run ends with a status on each; any other fault ends the group at once.
    // Every process knows which years are saved and says so after the message.
    lockstep,
    // Groups work on their own: any fault ends the whole world at once, without a note of the
    // years saved (only world process 0 knows them).
    groups,
  };

  // On world process 0 the bookkeeping also answers a stop (SIGTERM, SIGINT; StopSignals.h):
  // the record marked "interrupted" and a note of the years and replications saved.
  RunBookkeeping(const RunSettings& settings, std::vector<std::string> command_line, int world_rank,
                 Drive drive);
  ~RunBookkeeping();
  RunBookkeeping(const RunBookkeeping&) = delete;
  RunBookkeeping& operator=(const RunBookkeeping&) = delete;

  // Runs `body`, the driver, and ends the run the one way a fault ends it: the message, the
  // record marked failed, the note of the years saved, and the status or the end of the world.
  // Returns the exit status of this process.
  int run_guarded(const std::function<int()>& body);

  // Makes the output folder and the run record of a run of this process layout. Raises
  // UnwritableOutput when the folder cannot be made.
  void open(GroupLayout layout);

  // Every table of the run, read and checked before the first year by the whole world. When a
  // table fails the record is left marked failed (unless it still belongs to the run that a
  // resumed run continues) and `ok` is false.
  PreflightResult check_inputs();

  // The input table of `year` (of `gender` in a gap run) as the pre-flight read it;
  // `note_inputs` lists every table of the run in order (the base year's first; in a gap run
  // each year's two tables) and, when the data folder holds the import.json of these tables,
  // copies it into the record (and warns when it names a survey weight that -weights leaves
  // unused).
  void note_input(int year, const TableSummary& table, int gender = 0);
  void note_inputs(const PreflightResult& checked);

  // The progress line on standard error, cleared before every warning (null: none).
  void attach_progress(ProgressDisplay* progress) { progress_ = progress; }

  // The record, on world process 0 (null elsewhere).
  RunRecord* record() { return record_ ? &*record_ : nullptr; }

  // The record is now this run's (a resumed run, once the files in the folder were found to be
  // its own): a fault from here on marks it failed.
  void claim_record() { owns_record_ = record_.has_value(); }

  // Writes the record, on world process 0; from here on it is this run's record.
  void save();

  // The results table (the point estimates), rewritten as the years are done in order.
  void start_results_table();

  // The year's replication without draws, and bootstrap replications now on file in the year's
  // bootstrap file: the record counts them and is rewritten.
  void point_estimate(int year, const Replication& point);
  void bootstrap_saved(int year, const std::vector<Replication>& added);

  // A resumed run keeps, of year start_year + k, the first kept[k] rows of the wage coefficient
  // file (CoefficientFile.h). Raises InputError naming the file when it holds fewer.
  void resume_coefficients(const std::vector<int>& kept);

  // Year start_year + k is done with `row`: the results table grows, standard error hears why the
  // year is flagged, and the record is rewritten.
  void year_done(int k, const ResultRow& row);

  // After the last year: the results table whole, the record marked finished.
  void finish();

 private:
  [[noreturn]] void end_world(const std::string& line, int status);
  void save_failed();
  void print_early_end_note() const;
  // A warning line on standard error, the progress line cleared first.
  void warn(const std::string& line);
  void stopped(int signal);
  void note_import_metadata();
  // The year's flags on standard error: thin hours categories once per side, the others one by
  // one.
  void warn_of_flags(int year);
  // Rows of the table at `path` whose hours are m or more, for m = 0, 1, ...
  const std::vector<long>& rows_at_or_above(const std::string& path);

  RunSettings settings_;
  std::vector<std::string> command_line_;
  int world_rank_;
  Drive drive_;
  std::optional<RunRecord> record_;
  // A fault marks the record failed: it is this run's, not yet finished.
  bool owns_record_ = false;
  // A record was in the folder when the run began: a run that fails before it writes its own
  // leaves that one alone (it may be of a run to resume).
  bool record_existed_ = false;
  std::optional<ResultsTable> results_table_;
  std::optional<CoefficientFiles> coefficients_;  // world process 0 of a bootstrap run
  ProgressDisplay* progress_ = nullptr;
  std::map<std::string, std::vector<long>> rows_at_or_above_;
};
