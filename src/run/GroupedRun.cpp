/*
 * Shares the replications of a run among groups of MPI processes while keeping the results those
 * of a single sequential run. World process 0 first checks the folder and broadcasts how much is
 * already done, so that every process builds the same item list. Each group then takes item
 * numbers from a queue, moves its random stream to the item's place and runs the replication.
 * Group leaders post their results to world process 0, which works on items too and puts all
 * results back in order. Errors end the whole world, since other groups may be busy or waiting.
 */
#include "run/GroupedRun.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SurveyTable.h"
#include "data/TableChecks.h"
#include "foundation/AtomicFile.h"
#include "foundation/IOException.h"
#include "foundation/RuntimeException.h"
#include "foundation/Sha256.h"
#include "run/DoAnalysis.h"
#include "run/OrderedResults.h"
#include "run/ProcessGroups.h"
#include "run/Progress.h"
#include "run/ResultPost.h"
#include "run/Resume.h"
#include "run/StreamPosition.h"
#include "run/WorkList.h"
#include "run/WorkQueue.h"

namespace {

std::string input_file_name(const RunSettings& s, int year) {
  return s.directory + survey::input_table_name(year, s.gender);
}

// MPI_Abort stops the other processes as well. The _Exit after it keeps the noreturn promise
// should the abort come back, and runs no destructors.
[[noreturn]] void end_world(const std::string& line, int status) {
  std::cerr << line << "\n" << std::flush;
  MPI_Abort(MPI_COMM_WORLD, status);
  std::_Exit(status);
}

// The row count in a table's header, read without the rest of the table.
std::int64_t table_rows(const std::string& name) {
  std::ifstream in(name);
  if (!in) end_world("File not found: " + name, 1);
  long long rows = -1, cols = -1;
  if (!(in >> rows >> cols) || rows < 0 || cols < 0) {
    throw InputError(name + ": the header does not give a row and a column count");
  }
  return rows;
}

// Turns only a file that cannot be opened into an immediate end; an InputError passes through to
// run_in_groups, which adds its own prefix.
Matrix load_table(LoadData& reader, const std::string& name) {
  try {
    Matrix table = reader.LoadTxt(name);
    check_survey_table(table, name);
    return table;
  } catch (const IOException& e) {
    end_world("File not found: " + e.file_name(), 1);
  }
}

// The part of the run every process of a group takes in: the tables of the year it works on
// and its own copy of the random stream, moved forward to each replication it is given.
class GroupWorker {
 public:
  GroupWorker(const RunSettings& s, const ProcessGroups& groups)
      : s_(s), groups_(groups), cursor_(s.seed) {
    base_name_ = input_file_name(s, s.base_year);
    base_table_ = load_table(reader_, base_name_);
    if (s.bootstrap) {
      // Row counts of all years are needed, even of years this group never works on, because an
      // item's place in the random stream depends on the draws of the years before it.
      for (int k = 0; k < year_count(s); ++k) {
        year_rows_.push_back(table_rows(input_file_name(s, s.start_year + k)));
      }
    }
  }

  FinishedItem run(std::int64_t number, const WorkItem& item) {
    const int year = s_.start_year + item.year_index;
    if (item.year_index != loaded_year_index_) {
      // The old table is released first, so that two year tables are not held in memory at once.
      year_table_ = Matrix();
      const std::string name = input_file_name(s_, year);
      year_table_ = load_table(reader_, name);
      check_same_categories(year_table_, name, base_table_, base_name_);
      // Set last, so the index names a year only once its table has been loaded and checked.
      loaded_year_index_ = item.year_index;
    }
    // Without bootstrap nothing is drawn, so the stream stays where it is.
    std::uint64_t start = cursor_.position();
    if (s_.bootstrap) {
      // Stream positions were worked out from the row counts read at the start; a table of another
      // length would shift the draws of later items.
      if (year_table_.rows() != year_rows_[item.year_index]) {
        throw InputError(input_file_name(s_, year) + ": changed while the run was going on");
      }
      // With year tables of 100 and 120 rows, a base table of 50 and 10 iterations, a sequential
      // run draws for 10 x (100 + 50) = 1500 rows before the second year's first replication, so
      // that is where this item must begin.
      start = replication_start(year_rows_, base_table_.rows(), s_.iterations, item.year_index,
                                item.replication);
    }
    std::mt19937& engine = cursor_.at(start);
    // The line is collected instead of printed because items finish out of order. It stays empty
    // on processes other than the group's process 0.
    std::ostringstream line;
    FinishedItem finished;
    finished.item = number;
    finished.row =
        run_replication(year_table_, base_table_, s_, year, engine, groups_.group(), line);
    // run_replication draws straight from the engine, so the cursor has to be told how far it
    // moved; otherwise the next position would be counted from the wrong place.
    if (s_.bootstrap) cursor_.advanced(replication_draws(year_table_.rows(), base_table_.rows()));
    finished.line = line.str();
    return finished;
  }

 private:
  // Both references must outlive the worker.
  const RunSettings& s_;
  const ProcessGroups& groups_;
  LoadData reader_;
  std::string base_name_;
  Matrix base_table_;
  Matrix year_table_;
  // -1 matches no year index, so the first item loads its table.
  int loaded_year_index_ = -1;
  std::vector<std::int64_t> year_rows_;
  StreamCursor cursor_;
};

// Binary mode keeps the bytes as they are on disk, so the recorded size and hash describe the file
// itself.
std::string file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) end_world("File not found: " + name, 1);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What the run record says of this run: its settings, layout and input tables.
nlohmann::json run_description(const RunSettings& s, int group_size, int world_size) {
  nlohmann::json inputs = nlohmann::json::array();
  std::vector<int> years = {s.base_year};
  for (int k = 0; k < year_count(s); ++k) {
    // The base year is listed first and not repeated: years 2000 to 2002 with base 2001 give 2001,
    // 2000, 2002.
    if (s.start_year + k != s.base_year) years.push_back(s.start_year + k);
  }
  for (int year : years) {
    const std::string path = input_file_name(s, year);
    const std::string bytes = file_bytes(path);
    inputs.push_back(
        {{"year", year}, {"path", path}, {"bytes", bytes.size()}, {"sha256", sha256_hex(bytes)}});
  }
  return {{"format", "earndecomp-run-record"},
          {"format_version", 1},
          {"settings",
           {{"gender", s.gender},
            {"start_year", s.start_year},
            {"end_year", s.end_year},
            {"base_year", s.base_year},
            {"bootstrap", s.bootstrap},
            {"iterations", s.iterations},
            {"seed", s.seed}}},
          {"layout",
           {{"world_size", world_size},
            {"group_size", group_size},
            {"groups", world_size / group_size}}},
          {"inputs", inputs},
          {"status", "running"}};
}

void write_record(const std::string& name, const nlohmann::json& record) {
  replace_file(name, record.dump(2) + "\n");
}

// World process 0 checks that the files in the folder belong to this run and reads the
// replications they hold; it answers "" (go on) or the reason to stop.
std::string prepare_folder(const RunSettings& s, int group_size, int world_size,
                           std::vector<std::vector<ResultRow>>& on_file) {
  const nlohmann::json current = run_description(s, group_size, world_size);
  const std::string record = survey::run_record_name(s.gender);
  try {
    if (s.resume) {
      const std::vector<std::string> differences =
          resume_differences(read_run_record(record), current);
      if (!differences.empty()) {
        std::string reason = "cannot resume: this run differs from the one in " + record;
        for (const std::string& d : differences) reason += "\n  " + d;
        return reason;
      }
      on_file = replications_on_file(
          s, [&s](int year) { return survey::bootstrap_file_name(s.gender, year); });
    }
  } catch (const InputError& e) {
    return "cannot resume: " + e.message();
  }
  // Reached only when the checks passed, so a refused resume leaves the earlier record as it was.
  // A fresh run replaces it without comparing.
  write_record(record, current);
  return {};
}

int run_groups(int world_rank, int world_size, const RunSettings& s) {
  // Without a positive group size all processes form one group.
  const int group_size = s.group_size > 0 ? s.group_size : world_size;
  const int years = year_count(s);

  // The replications already done, per year: what world process 0 found on file.
  std::vector<std::vector<ResultRow>> on_file(static_cast<std::size_t>(years));
  std::vector<int> done(static_cast<std::size_t>(years), 0);
  int stop = 0;
  if (world_rank == 0) {
    const std::string reason = prepare_folder(s, group_size, world_size, on_file);
    if (!reason.empty()) {
      std::cerr << "Error: " << reason << "\n" << std::flush;
      stop = 1;
    }
    for (int k = 0; k < years; ++k) done[k] = static_cast<int>(on_file[k].size());
  }
  // The others wait here while process 0 checks the folder. The stop flag goes first so that all
  // processes leave together and none is left waiting in the next broadcast.
  MPI_Bcast(&stop, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (stop != 0) return 1;
  MPI_Bcast(done.data(), years, MPI_INT, 0, MPI_COMM_WORLD);

  ProcessGroups groups(world_rank, world_size, group_size);
  // Built from the broadcast counts, so an item number means the same replication on every
  // process.
  const std::vector<WorkItem> items = work_list(s, done);
  std::optional<OrderedResults> results;
  std::optional<ProgressDisplay> progress;
  std::int64_t on_file_count = 0;
  for (int d : done) on_file_count += d;
  // Dereferences results, which only world process 0 fills, so only that process may call it.
  const auto record_progress = [&] {
    if (progress) progress->update(on_file_count + results->received());
  };
  if (world_rank == 0) {
    results.emplace(s, items, std::cout, std::move(on_file));
    if (s.progress) {
      // With 30 replications on file and 70 items left, the display starts at 30 of 100.
      progress.emplace(std::cerr, s.bootstrap ? "replications" : "years",
                       on_file_count + static_cast<std::int64_t>(items.size()), on_file_count);
    }
  }

  GroupWorker worker(s, groups);
  WorkQueue queue(groups, static_cast<std::int64_t>(items.size()));
  ResultPost post;
  // A negative number means that the queue has run out.
  for (std::int64_t number = queue.next(); number >= 0; number = queue.next()) {
    FinishedItem finished = worker.run(number, items[number]);
    if (world_rank == 0) {
      results->add(finished);
      while (std::optional<FinishedItem> arrived = ResultPost::poll()) results->add(*arrived);
      record_progress();
    } else if (groups.leads_group()) {
      // All members of a group hold the same item, so only the leader sends it; a second copy
      // would be rejected as a duplicate.
      post.send(finished);
    }
  }
  if (world_rank == 0) {
    // The queue is empty but other groups may still be computing, so process 0 now blocks until
    // every item is printed.
    while (!results->complete()) {
      results->add(ResultPost::receive());
      record_progress();
    }
    results->finish();
    if (progress) progress->finish();
  }
  return 0;
}

}  // namespace

int run_in_groups(int world_rank, int world_size, const RunSettings& settings) {
  // A group meets a bad table or a failed fit on its own, while the others work on: the whole
  // run ends at once with the message.
  try {
    return run_groups(world_rank, world_size, settings);
  } catch (const IOException& e) {
    end_world("Error: " + e.file_name() + ": cannot be written", 1);
  } catch (const InputError& e) {
    end_world("Error: " + e.message(), 1);
  } catch (const RuntimeException& e) {
    end_world("Error: " + e.message(), 1);
  }
}
