// earndecomp: for one gender and every survey year in a range, five estimates of mean modelled
// earnings against a base year (see README.md). Every process of the group runs this driver in
// full and in lockstep; only process 0 writes to standard output and writes result files.
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MpiSession.h"
#include "foundation/StopSignals.h"
#include "run/analysis/DoAnalysis.h"
#include "run/analysis/StandardOutput.h"
#include "run/drivers/GroupedRun.h"
#include "run/keeper/RunBookkeeping.h"
#include "run/preflight/Agreement.h"
#include "run/preflight/Preflight.h"
#include "run/record/OutputFolder.h"
#include "run/settings/CommandLine.h"
#include "run/settings/Comparison.h"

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

// Settings that run but do less than they seem to ask: a warning on standard error.
void warn_of_idle_settings(const RunSettings& s) {
  if (option_given(s, {"-iterations", "-iter"}) && !s.bootstrap) {
    std::cerr << "Warning: -iterations has no effect without -bootstrap 1: each year has one "
                 "estimate\n";
  }
  if (s.start_year == s.end_year + 1) {
    std::cerr << "Warning: -startyear " << s.start_year << " is one year after -endyear "
              << s.end_year << ": no year is analysed\n";
  }
  std::cerr << std::flush;
}

// Settings that change what the estimates mean, said once at the start so that a reader of the
// printed lines knows which counterfactuals they hold (standard error, as every note, so that
// standard output keeps its lines of estimates).
void note_meaning_settings(const RunSettings& s) {
  if (s.base_centring) {
    std::cerr << "Note: -basecentring 1: the counterfactuals are centred at the base year: each "
                 "year row is re-centred at the base year's shares of column 14 before the base "
                 "year's hours models see it, so r2 to r4 differ from those of a run at the year's "
                 "own centring\n"
              << std::flush;
  }
}

// The lockstep run: every process of the world runs every year, one after another.
int run_lockstep(RunBookkeeping& book, const MpiSession& mpi, const RunSettings& settings) {
  ProcessGroup group{mpi.rank(), mpi.size(), MPI_Status{}};
  std::mt19937 engine(settings.seed);

  book.open(GroupLayout{mpi.size(), mpi.size(), 1});
  // Every table of the run is read and checked before the first year.
  const PreflightResult checked = book.check_inputs();
  if (!checked.ok) return 1;

  // The table is rewritten after every year. With bootstrap it holds the replications without
  // draws, the point estimates.
  book.start_results_table();
  // The base side: the base year's table, loaded once; in a gap run the other gender's table of
  // each year, loaded with the year's.
  Matrix base_table;
  if (!settings.gap)
    base_table = load_checked_table(checked.tables.front(), MPI_COMM_WORLD, std::cerr);
  // Every table is in the record before the first year, so that a run stopped in any year can
  // be resumed (a resume compares them all).
  book.note_inputs(checked);
  book.save();

  for (int k = 0; k < year_count(settings); ++k) {
    const int year = settings.start_year + k;
    const TableSummary& table = summary_of(checked, input_path(settings, year));
    const Matrix year_table = load_checked_table(table, MPI_COMM_WORLD, std::cerr);
    if (settings.gap) {
      base_table = Matrix();
      base_table = load_checked_table(summary_of(checked, base_input_path(settings, year)),
                                      MPI_COMM_WORLD, std::cerr);
    }
    const ReplicationObserver observe = [&](const Replication& r, bool bootstrap_replication) {
      if (bootstrap_replication) {
        book.replications_done(year, {r});
      } else {
        book.point_estimate(year, r);
      }
    };
    const YearAnalysis analysis = do_analysis(year_table, base_table, settings, year, engine, group,
                                              std::cout, std::cerr, observe);
    book.year_done(k, analysis.point.row);
    if (mpi.rank() == 0) check_standard_output(std::cout);
  }
  book.finish();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any other thread starts: a stop signal is taken by a thread of its own.
  stop_signals::start();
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
    if (!fault.empty()) throw BadCommandLine(fault);
  } catch (const BadCommandLine& e) {
    command_line_ok = false;
    if (mpi.rank() == 0) {
      if (e.has_reason()) std::cerr << argv[0] << ": " << e.message() << "\n";
      print_usage(std::cout, argv[0]);
    }
  }
  // The processes agree on the command line and the settings before any table is read.
  switch (agreement::agree_on_start(command_line_ok, agreement::settings_fingerprint(settings),
                                    MPI_COMM_WORLD, std::cerr)) {
    case agreement::Start::bad_command_line:
      return kUsageStatus;
    case agreement::Start::settings_differ:
      return 1;
    case agreement::Start::run:
      break;
  }

  const std::vector<std::string> command_line(argv, argv + argc);
  if (mpi.rank() == 0) {
    warn_of_idle_settings(settings);
    note_meaning_settings(settings);
  }
  // One run at a time in the folder, and none that overwrites bootstrap replications unasked;
  // -resume 2 becomes a resume or a fresh start here.
  std::optional<FolderLock> lock;
  if (const int status =
          claim_output_folder(settings, mpi.rank(), mpi.size(), command_line, lock, std::cerr);
      status != 0) {
    return status == kFolderRunFinished ? 0 : status;
  }

  // Groups, a resumed run and the progress display take the scheduler; without them the whole
  // world runs every year in lockstep.
  const bool in_groups = settings.group_size > 0 || settings.resume || settings.progress;
  RunBookkeeping book(settings, command_line, mpi.rank(),
                      in_groups ? RunBookkeeping::Drive::groups : RunBookkeeping::Drive::lockstep);
  return book.run_guarded([&] {
    return in_groups ? run_in_groups(book, mpi.rank(), mpi.size(), settings)
                     : run_lockstep(book, mpi, settings);
  });
}
