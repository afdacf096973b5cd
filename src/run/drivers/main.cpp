// earndecomp: for one gender and every survey year in a range, five estimates of mean modelled
// earnings against a base year (see README.md). Every process of the group runs this driver in
// full and in lockstep; only process 0 writes to standard output and writes result files.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/DomainRules.h"
#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "foundation/MpiSession.h"
#include "foundation/RuntimeException.h"
#include "run/analysis/DoAnalysis.h"
#include "run/drivers/GroupedRun.h"
#include "run/preflight/Agreement.h"
#include "run/preflight/Preflight.h"
#include "run/record/ResultsTable.h"
#include "run/record/RunRecord.h"
#include "run/settings/CommandLine.h"
#include "run/settings/OutputFiles.h"

#ifndef EARNDECOMP_DEFAULT_DATA_DIR
#define EARNDECOMP_DEFAULT_DATA_DIR "/usr/local/share/earndecomp/data/"
#endif

namespace {

constexpr int kUsageStatus = 2;

// Settings that parse but cannot be run; returns the reason, or an empty text.
std::string settings_fault(const RunSettings& s, int world_size) {
  if (s.group_size > 0 && world_size % s.group_size != 0) {
    return "-groupsize " + std::to_string(s.group_size) + " does not divide the " +
           std::to_string(world_size) + " processes of the run into whole groups";
  }
  if (s.bootstrap && s.iterations < 1) {
    return "-iterations must be at least 1 with -bootstrap 1 (got " + std::to_string(s.iterations) +
           ")";
  }
  if (s.resume && !s.bootstrap) return "-resume 1 continues a run with -bootstrap 1";
  if (s.start_year > s.end_year + 1) {
    return "-startyear " + std::to_string(s.start_year) + " is after -endyear " +
           std::to_string(s.end_year) + " by more than one year";
  }
  return {};
}

// Marks the run record as failed and writes it if it can: the error that ends the run says more
// than a record that cannot be written.
void save_as_failed(RunRecord& record) {
  record.finish(false);
  try {
    record.save();
  } catch (const IOException&) {
  }
}

// Tells standard error why a year is flagged in the run record.
void report_flags(const RunRecord& record, int year) {
  for (const std::string& reason : record.flags(year)) {
    std::cerr << "Warning: year " << year << ": " << reason << "\n";
  }
  std::cerr << std::flush;
}

// Which years a run that ends early has saved; printed after the message of the fault.
std::string early_end_note;

int run(const MpiSession& mpi, const RunSettings& settings,
        const std::vector<std::string>& command_line) {
  ProcessGroup group{mpi.rank(), mpi.size(), MPI_Status{}};
  std::mt19937 engine(settings.seed);

  // Process 0 keeps the run record; a run that ends on an error leaves it marked as failed.
  std::optional<RunRecord> record;
  if (mpi.rank() == 0) {
    make_output_directory(settings);
    record.emplace(output_path(settings, survey::run_record_name(settings.gender)), settings,
                   command_line, GroupLayout{mpi.size(), mpi.size(), 1});
  }

  // Every table of the run is read and checked before the first year.
  const PreflightResult checked =
      preflight(table_paths(settings), rule_options(settings), directory_hint(settings.directory),
                MPI_COMM_WORLD, std::cerr);
  if (!checked.ok) {
    if (record) save_as_failed(*record);
    return 1;
  }
  const auto note_input = [&](int year, const TableSummary& table) {
    if (record) {
      record->add_input({year, table.path, table.bytes, table.sha256, table.rows, table.cols});
    }
  };

  const int years = settings.end_year - settings.start_year + 1;
  // The table is rewritten after every year. With bootstrap it holds the replications without
  // draws, the point estimates.
  ResultsTable progress(output_path(settings, survey::results_table_name(settings.gender)),
                        settings.start_year, years, mpi.rank() == 0, false);
  try {
    const TableSummary& base = checked.tables.front();
    const Matrix base_table = load_checked_table(base, MPI_COMM_WORLD, std::cerr);
    note_input(settings.base_year, base);
    if (record) record->save();

    for (int k = 0; k < years; ++k) {
      const int year = settings.start_year + k;
      const TableSummary& table = summary_of(checked, input_path(settings, year));
      const Matrix year_table = load_checked_table(table, MPI_COMM_WORLD, std::cerr);
      note_input(year, table);
      const ReplicationObserver observe = [&](const Replication& r, bool bootstrap_replication) {
        if (!record) return;
        if (!bootstrap_replication) {
          record->set_point_estimate(year, r);
          return;
        }
        record->set_bootstrap_file(year, survey::bootstrap_file_name(settings.gender, year));
        record->add_bootstrap_replication(year, r);
        record->save();
      };
      const YearAnalysis analysis = do_analysis(year_table, base_table, settings, year, engine,
                                                group, std::cout, std::cerr, observe);
      progress.year_done(k, analysis.point.row);
      if (record) {
        report_flags(*record, year);
        record->save();
      }
    }
    progress.finish();

    if (record) {
      record->set_results_file(survey::results_table_name(settings.gender));
      record->finish(true);
      record->save();
    }
  } catch (const ReportedFault&) {
    if (record) save_as_failed(*record);
    if (mpi.rank() == 0) std::cerr << progress.saved_note() << "\n" << std::flush;
    throw;
  } catch (...) {
    if (record) save_as_failed(*record);
    early_end_note = progress.saved_note();
    throw;
  }
  return 0;
}

// After the message of a fault that ends the group: which years are saved.
void print_early_end_note() {
  if (!early_end_note.empty()) std::cerr << early_end_note << "\n" << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  MpiSession mpi(&argc, &argv);

  RunSettings settings;
  settings.directory = EARNDECOMP_DEFAULT_DATA_DIR;

  if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
    if (mpi.rank() == 0) print_help(std::cout, argv[0]);
    return 0;
  }
  bool command_line_ok = true;
  try {
    handle_run_arguments(argc, argv, settings);
    const std::string fault = settings_fault(settings, mpi.size());
    if (!fault.empty()) {
      if (mpi.rank() == 0) std::cerr << argv[0] << ": " << fault << "\n";
      throw RuntimeException("Invalid arguments");
    }
  } catch (const RuntimeException& e) {
    command_line_ok = false;
    if (mpi.rank() == 0) {
      if (e.message() != "Invalid arguments") std::cerr << argv[0] << ": " << e.message() << "\n";
      print_usage(std::cout, argv[0]);
    }
  }
  // The processes agree on the command line and the settings before any table is read.
  switch (agreement::agree_on_start(command_line_ok,
                                    agreement::settings_fingerprint(settings, argc, argv),
                                    MPI_COMM_WORLD, std::cerr)) {
    case agreement::Start::bad_command_line:
      return kUsageStatus;
    case agreement::Start::settings_differ:
      return 1;
    case agreement::Start::run:
      break;
  }

  // Faults in the input are agreed on by every process before the group ends (ReportedFault;
  // InputError from a sample, whose values every process shares). A fault raised while a year is
  // analysed may be seen by one process only, so it ends the group at once.
  try {
    const std::vector<std::string> command_line(argv, argv + argc);
    // Groups, a resumed run and the progress display take the scheduler; without them the
    // whole world runs every year in lockstep, as it always has.
    if (settings.group_size > 0 || settings.resume || settings.progress) {
      return run_in_groups(mpi.rank(), mpi.size(), settings, command_line);
    }
    return run(mpi, settings, command_line);
  } catch (const ReportedFault& f) {
    return f.status;
  } catch (const InputError& e) {
    if (mpi.rank() == 0) std::cerr << "Error: " << e.message() << "\n";
    if (mpi.rank() == 0) print_early_end_note();
    return 1;
  } catch (const RuntimeException& e) {
    std::cerr << "Error: " << e.message() << "\n" << std::flush;
    print_early_end_note();
    MpiSession::abort_group(1);
  } catch (const IOException& e) {
    std::cerr << "Error: " << e.file_name() << ": cannot be written\n" << std::flush;
    print_early_end_note();
    MpiSession::abort_group(1);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n" << std::flush;
    print_early_end_note();
    MpiSession::abort_group(1);
  }
}
