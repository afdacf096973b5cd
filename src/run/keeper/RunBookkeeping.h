#pragma once
// The keeper of a run: everything the two drivers keep besides computing the estimates. The output
// folder, the run record, the kept files of every replication (the bootstrap files, the wage
// coefficient files and the detail files, each written here alone), the results table, the check
// of every table before the first year, the list of inputs, the warnings of flagged years, and
// how a run finishes or fails. The lockstep run (every process runs every year) and the run in
// process groups (world process 0 prints and writes what the groups send it) hand it their
// replications alike, and differ only in who learns of a fault, which `Drive` names.
//
// World process 0 keeps the record and the results table; the other processes hold neither and
// their calls change nothing, so the drivers call every step on every process.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/analysis/Replication.h"
#include "run/keeper/CoefficientFile.h"
#include "run/keeper/DetailFile.h"
#include "run/keeper/ProgressLine.h"
#include "run/keeper/ResultsTable.h"
#include "run/preflight/Preflight.h"
#include "run/record/RecordFile.h"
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
  RecordFile* record() { return record_ ? &*record_ : nullptr; }

  // The record is now this run's (a resumed run, once the files in the folder were found to be
  // its own): a fault from here on marks it failed.
  void claim_record() { owns_record_ = record_.has_value(); }

  // Writes the record, on world process 0; from here on it is this run's record.
  void save();

  // The results table (the point estimates), rewritten as the years are done in order.
  void start_results_table();

  // A resumed run keeps, of year start_year + k, the bootstrap rows bootstrap[k] and (with
  // -detail 1) the detail rows detail[k] of the files an earlier run left; the next replications
  // are appended to them.
  void resume_rows(std::vector<std::vector<ResultRow>> bootstrap,
                   std::vector<std::vector<DetailRow>> detail);

  // The year's replication without draws: with -detail 1 its row heads the year's detail file,
  // which is rewritten; the record takes it (and is rewritten with the next file or year).
  void point_estimate(int year, const Replication& point);
  // The year's next bootstrap replications, in order: their rows are appended to the year's
  // bootstrap file, wage coefficient file and (with -detail 1) detail file, each rewritten whole
  // and crash-safely, then the record counts them and is rewritten, all under one hold of the
  // stop's writing lock, so that a stop finds the files and the record that counts them as one.
  // A record never counts a replication that a resumed run would not find.
  void replications_done(int year, const std::vector<Replication>& added);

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
  // With -detail 1: rewrites the detail file of year index k (the point estimate's row when it
  // has come, then the bootstrap replications' rows).
  void write_detail_file(std::size_t k);

  RunSettings settings_;
  std::vector<std::string> command_line_;
  int world_rank_;
  Drive drive_;
  std::optional<RecordFile> record_;
  // A fault marks the record failed: it is this run's, not yet finished.
  bool owns_record_ = false;
  // A record was in the folder when the run began: a run that fails before it writes its own
  // leaves that one alone (it may be of a run to resume).
  bool record_existed_ = false;
  std::optional<ResultsTable> results_table_;
  std::optional<CoefficientFiles> coefficients_;  // world process 0 of a bootstrap run
  ProgressDisplay* progress_ = nullptr;
  // World process 0, per year index: the rows of the bootstrap file and of the detail file.
  std::vector<std::vector<ResultRow>> bootstrap_rows_;
  std::vector<std::optional<DetailRow>> detail_points_;
  std::vector<std::vector<DetailRow>> detail_rows_;
};
