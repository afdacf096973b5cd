#include "run/record/RunBookkeeping.h"

#include <mpi.h>

#include <exception>
#include <iostream>
#include <utility>

#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "foundation/MpiSession.h"
#include "foundation/RuntimeException.h"
#include "run/settings/OutputFiles.h"

RunBookkeeping::RunBookkeeping(const RunSettings& settings, std::vector<std::string> command_line,
                               int world_rank, Drive drive)
    : settings_(settings),
      command_line_(std::move(command_line)),
      world_rank_(world_rank),
      drive_(drive) {}

int RunBookkeeping::run_guarded(const std::function<int()>& body) {
  try {
    return body();
  } catch (const ReportedFault& f) {
    // Reported by the process that met it; in lockstep every process has agreed to end.
    if (drive_ == Drive::groups) end_world("", f.status);
    save_failed();
    if (world_rank_ == 0) print_early_end_note();
    return f.status;
  } catch (const InputError& e) {
    // In lockstep a fault of a sample is met by every process, whose values they all share.
    if (drive_ == Drive::groups) end_world("Error: " + e.message(), 1);
    save_failed();
    if (world_rank_ == 0) {
      std::cerr << "Error: " << e.message() << "\n";
      print_early_end_note();
    }
    return 1;
  } catch (const RuntimeException& e) {
    end_world("Error: " + e.message(), 1);
  } catch (const MissingInput& e) {
    end_world("File not found: " + e.file_name(), 1);
  } catch (const UnwritableOutput& e) {
    end_world("Error: " + e.file_name() + ": cannot be written", 1);
  } catch (const std::exception& e) {
    end_world(std::string("Error: ") + e.what(), 1);
  }
}

void RunBookkeeping::end_world(const std::string& line, int status) {
  if (!line.empty()) std::cerr << line << "\n";
  std::cerr << std::flush;
  if (drive_ == Drive::lockstep) print_early_end_note();
  save_failed();
  MpiSession::abort_group(status);
}

void RunBookkeeping::save_failed() {
  if (!record_ || !owns_record_) return;
  owns_record_ = false;
  record_->finish(false);
  try {
    record_->save();
  } catch (const IOException&) {
    // The error that ends the run says more than a record that cannot be written.
  }
}

void RunBookkeeping::print_early_end_note() const {
  if (results_table_) std::cerr << results_table_->saved_note() << "\n" << std::flush;
}

void RunBookkeeping::open(GroupLayout layout) {
  if (world_rank_ != 0) return;
  make_output_directory(settings_);
  record_.emplace(output_path(settings_, survey::run_record_name(settings_.gender)), settings_,
                  command_line_, layout);
  // A resumed run leaves the record of the run it continues as it is until the folder is found
  // to hold that run's files: it is still the one to resume.
  owns_record_ = !settings_.resume;
}

PreflightResult RunBookkeeping::check_inputs() {
  PreflightResult checked =
      preflight(table_paths(settings_), rule_options(settings_),
                directory_hint(settings_.directory), MPI_COMM_WORLD, std::cerr);
  if (!checked.ok) save_failed();
  return checked;
}

void RunBookkeeping::note_input(int year, const TableSummary& t) {
  if (record_) record_->add_input({year, t.path, t.bytes, t.sha256, t.rows, t.cols});
}

void RunBookkeeping::note_inputs(const PreflightResult& checked) {
  for (const int year : run_years(settings_)) {
    note_input(year, summary_of(checked, input_path(settings_, year)));
  }
}

void RunBookkeeping::save() {
  if (record_) record_->save();
}

void RunBookkeeping::start_results_table() {
  // With bootstrap the table holds the replications without draws, the point estimates.
  results_table_.emplace(output_path(settings_, survey::results_table_name(settings_.gender)),
                         settings_.start_year, year_count(settings_), world_rank_ == 0, false);
}

void RunBookkeeping::point_estimate(int year, const Replication& point) {
  if (record_) record_->set_point_estimate(year, point);
}

void RunBookkeeping::bootstrap_saved(int year, const std::vector<Replication>& added) {
  if (!record_) return;
  // Counted once they are on file: a record never counts a replication that a resumed run
  // would not find.
  for (const Replication& r : added) record_->add_bootstrap_replication(year, r);
  record_->set_bootstrap_file(year, survey::bootstrap_file_name(settings_.gender, year));
  record_->save();
}

void RunBookkeeping::year_done(int k, const ResultRow& row) {
  results_table_->year_done(k, row);
  if (!record_) return;
  const int year = settings_.start_year + k;
  for (const std::string& reason : record_->flags(year)) {
    std::cerr << "Warning: year " << year << ": " << reason << "\n";
  }
  std::cerr << std::flush;
  record_->save();
}

void RunBookkeeping::finish() {
  results_table_->finish();
  if (!record_) return;
  record_->set_results_file(survey::results_table_name(settings_.gender));
  record_->finish(true);
  record_->save();
  owns_record_ = false;
}
