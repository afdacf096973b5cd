// earndecomp: for one gender and every survey year in a range, five estimates of mean modelled
// earnings against a base year (see README.md). Every process of the group runs this driver in
// full and in lockstep; only process 0 writes to standard output and writes result files.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SaveData.h"
#include "data/SurveyTable.h"
#include "data/TableChecks.h"
#include "foundation/IOException.h"
#include "foundation/MpiSession.h"
#include "foundation/RuntimeException.h"
#include "run/CommandLine.h"
#include "run/DoAnalysis.h"
#include "run/GroupedRun.h"
#include "run/OutputFiles.h"
#include "run/RunRecord.h"

#ifndef EARNDECOMP_DEFAULT_DATA_DIR
#define EARNDECOMP_DEFAULT_DATA_DIR "/usr/local/share/earndecomp/data/"
#endif

namespace {

constexpr int kUsageStatus = 2;

std::string input_file_name(const RunSettings& s, int year) {
  return s.directory + survey::input_table_name(year, s.gender);
}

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

// Loads and checks one survey table (and its survey weights with -weights). A table that cannot
// be opened ends this process at once with "File not found: " (the run record, when this process
// keeps one, is marked as failed first); a table that cannot be used is raised as InputError.
Matrix load_table(LoadData& reader, const std::string& name, const RunSettings& settings,
                  RunRecord* record) {
  try {
    Matrix table = reader.LoadTxt(name);
    check_survey_table(table, name);
    if (settings.weights_column) {
      check_survey_weights(
          table, [&reader](int row) { return reader.row_lines[row]; }, name,
          *settings.weights_column);
    }
    return table;
  } catch (const IOException& e) {
    std::cerr << "File not found: " << e.file_name() << "\n" << std::flush;
    if (record != nullptr) save_as_failed(*record);
    std::exit(1);
  }
}

// Tells standard error why a year is flagged in the run record.
void report_flags(const RunRecord& record, int year) {
  for (const std::string& reason : record.flags(year)) {
    std::cerr << "Warning: year " << year << ": " << reason << "\n";
  }
  std::cerr << std::flush;
}

int run(const MpiSession& mpi, const RunSettings& settings,
        const std::vector<std::string>& command_line) {
  ProcessGroup group{mpi.rank(), mpi.size(), MPI_Status{}};
  LoadData reader;
  std::mt19937 engine(settings.seed);

  const int years = settings.end_year - settings.start_year + 1;
  Matrix results(years, 6);
  int done = 0;

  // Process 0 keeps the run record; a run that ends on an error leaves it marked as failed.
  std::optional<RunRecord> record;
  if (mpi.rank() == 0) {
    make_output_directory(settings);
    record.emplace(output_path(settings, survey::run_record_name(settings.gender)), settings,
                   command_line, GroupLayout{mpi.size(), mpi.size(), 1});
  }
  const auto note_input = [&](int year, const std::string& name) {
    if (record) {
      record->add_input(describe_input_table(year, name, reader.rows, reader.cols));
    }
  };
  try {
    const std::string base_name = input_file_name(settings, settings.base_year);
    const Matrix base_table = load_table(reader, base_name, settings, record ? &*record : nullptr);
    note_input(settings.base_year, base_name);
    if (record) record->save();

    for (int year = settings.start_year; year <= settings.end_year; ++year) {
      const std::string name = input_file_name(settings, year);
      const Matrix year_table = load_table(reader, name, settings, record ? &*record : nullptr);
      note_input(year, name);
      check_same_categories(year_table, name, base_table, base_name);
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
      std::copy(analysis.point.row.begin(), analysis.point.row.end(), results.row(done));
      ++done;
      if (record) {
        report_flags(*record, year);
        record->save();
      }
    }

    if (mpi.rank() == 0) {
      // With bootstrap the table holds the replications without draws, the point estimates.
      SaveData().SaveTxt(output_path(settings, survey::results_table_name(settings.gender)),
                         results, years, 6);
      record->set_results_file(survey::results_table_name(settings.gender));
      record->finish(true);
      record->save();
    }
  } catch (...) {
    if (record) save_as_failed(*record);
    throw;
  }
  return 0;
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
  try {
    handle_run_arguments(argc, argv, settings);
    const std::string fault = settings_fault(settings, mpi.size());
    if (!fault.empty()) {
      if (mpi.rank() == 0) std::cerr << argv[0] << ": " << fault << "\n";
      throw RuntimeException("Invalid arguments");
    }
  } catch (const RuntimeException& e) {
    if (mpi.rank() == 0) {
      if (e.message() != "Invalid arguments") std::cerr << argv[0] << ": " << e.message() << "\n";
      print_usage(std::cout, argv[0]);
    }
    return kUsageStatus;
  }

  // Every process detects a bad input table in the same way, since all read the same files; a
  // fault raised while a year is analysed may be seen by one process only, so it ends the group.
  try {
    const std::vector<std::string> command_line(argv, argv + argc);
    // Groups, a resumed run and the progress display take the scheduler; without them the
    // whole world runs every year in lockstep, as it always has.
    if (settings.group_size > 0 || settings.resume || settings.progress) {
      return run_in_groups(mpi.rank(), mpi.size(), settings, command_line);
    }
    return run(mpi, settings, command_line);
  } catch (const InputError& e) {
    if (mpi.rank() == 0) std::cerr << "Error: " << e.message() << "\n";
    return 1;
  } catch (const RuntimeException& e) {
    std::cerr << "Error: " << e.message() << "\n" << std::flush;
    MpiSession::abort_group(1);
  } catch (const IOException& e) {
    std::cerr << "Error: " << e.file_name() << ": cannot be written\n" << std::flush;
    MpiSession::abort_group(1);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n" << std::flush;
    MpiSession::abort_group(1);
  }
}
