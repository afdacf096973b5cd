#include "run/drivers/GroupedRun.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SurveyTable.h"
#include "estimation/CovariateGroups.h"
#include "foundation/IOException.h"
#include "foundation/RuntimeException.h"
#include "run/analysis/DoAnalysis.h"
#include "run/groups/OrderedResults.h"
#include "run/groups/ProcessGroups.h"
#include "run/groups/ReplicationWire.h"
#include "run/groups/ResultPost.h"
#include "run/groups/StreamPosition.h"
#include "run/groups/WorkList.h"
#include "run/groups/WorkQueue.h"
#include "run/keeper/DetailFile.h"
#include "run/keeper/ProgressLine.h"
#include "run/preflight/Preflight.h"
#include "run/record/FinishedRun.h"
#include "run/record/RecordFile.h"
#include "run/record/Resume.h"
#include "run/settings/Comparison.h"
#include "run/settings/OutputFiles.h"

namespace {

// The part of the run every process of a group takes in: the tables of the year it works on
// and its own copy of the random stream, moved forward to each replication it is given. A table
// fault that the group finds (the file replaced, or another copy on this node) has been reported
// and raises ReportedFault; the other groups know nothing of it, so the whole run ends.
class GroupWorker {
 public:
  GroupWorker(const RunSettings& s, const ProcessGroups& groups, const PreflightResult& checked)
      : s_(s), groups_(groups), checked_(checked), cursor_(s.seed) {
    // In a gap run the base side is the other gender's table of each year, loaded with it.
    if (!s.gap) {
      base_table_ = load_checked_table(summary_of(checked, input_path(s, s.base_year)),
                                       groups.group().comm, std::cerr);
    }
    if (s.bootstrap) {
      for (int k = 0; k < year_count(s); ++k) {
        const int year = s.start_year + k;
        year_rows_.push_back(summary_of(checked, input_path(s, year)).rows);
        base_rows_.push_back(summary_of(checked, base_input_path(s, year)).rows);
      }
    }
  }

  FinishedItem run(std::int64_t number, const WorkItem& item) {
    const int year = s_.start_year + item.year_index;
    if (item.year_index != loaded_year_index_) {
      year_table_ = Matrix();
      year_table_ = load_checked_table(summary_of(checked_, input_path(s_, year)),
                                       groups_.group().comm, std::cerr);
      if (s_.gap) {
        base_table_ = Matrix();
        base_table_ = load_checked_table(summary_of(checked_, base_input_path(s_, year)),
                                         groups_.group().comm, std::cerr);
      }
      loaded_year_index_ = item.year_index;
    }
    // The point estimate draws nothing; a bootstrap replication draws from its own place.
    const bool draws = s_.bootstrap && !item.is_point();
    // Replicate weights replace the draws: such a replication leaves the stream where it is.
    const bool moves_stream = draws && !s_.design.replicate_weights;
    std::uint64_t start = cursor_.position();
    if (moves_stream) {
      start = replication_start(year_rows_, base_rows_, s_.iterations, item.year_index,
                                item.replication);
    }
    std::mt19937& engine = cursor_.at(start);
    // As in a run in one group: the point estimate of a bootstrap run prints no line and its
    // models' fall-back lines go to standard error.
    const bool quiet = s_.bootstrap && item.is_point();
    FitEvents events(quiet ? std::cerr : std::cout);
    std::ostringstream line;
    const Replication replication =
        run_replication(year_table_, base_table_, s_, year, draws, engine, groups_.group(),
                        quiet ? nullptr : &line, events, item.replication);
    if (moves_stream) cursor_.advanced(replication_draws(year_table_.rows(), base_table_.rows()));
    // The extrapolation check's measures stay with the group that ran the point estimate, whose
    // first process writes them, as the years finish.
    if (s_.extrapolation_check && item.is_point() && groups_.group().rank == 0 &&
        !replication.year.extrapolation_check.empty()) {
      std::cerr << ("Extrapolation check: year " + std::to_string(year) + ": " +
                    replication.year.extrapolation_check + "\n")
                << std::flush;
    }
    FinishedItem finished;
    finished.item = number;
    finished.row = replication.row;
    finished.line = line.str();
    finished.details = encode_sides(replication);
    return finished;
  }

 private:
  const RunSettings& s_;
  const ProcessGroups& groups_;
  const PreflightResult& checked_;
  Matrix base_table_;
  Matrix year_table_;
  int loaded_year_index_ = -1;
  std::vector<std::int64_t> year_rows_;
  std::vector<std::int64_t> base_rows_;  // of each year's base table, as year_rows_
  StreamCursor cursor_;
};

// World process 0 makes the run record, checks with -resume 1 that the files in the folder
// belong to this run and reads the replications they hold; it answers "" (go on) or the reason
// to stop.
std::string prepare_folder(const RunSettings& s, const PreflightResult& checked,
                           RunBookkeeping& book, std::vector<std::vector<ResultRow>>& on_file,
                           std::vector<std::vector<DetailRow>>& detail_on_file) {
  book.note_inputs(checked);
  RecordFile& record = *book.record();
  try {
    if (s.resume) {
      const RunRecord current = record.record();
      const RunRecord recorded = read_run_record(record.path());
      const std::vector<std::string> differences = resume_differences(recorded, current);
      if (!differences.empty()) {
        std::string reason = "cannot resume: this run differs from the one in " + record.path();
        for (const std::string& d : differences) reason += "\n  " + d;
        return reason;
      }
      const auto file_of = [&s](int year) {
        return output_path(s, survey::bootstrap_file_name(s.gender, year));
      };
      on_file = replications_on_file(s, file_of);
      const std::vector<int> kept =
          keep_recorded_replications(recorded, s, on_file, file_of, std::cerr);
      std::cerr << resumed_note(s, kept, record.path()) << "\n" << std::flush;
      if (s.detail) {
        detail_on_file.resize(on_file.size());
        for (std::size_t k = 0; k < on_file.size(); ++k) {
          detail_on_file[k] =
              detail_rows_on_file(s, s.start_year + static_cast<int>(k),
                                  static_cast<int>(on_file[k].size()), kCovariateGroupCount);
        }
      }
      record.continue_from(recorded, kept_rows_on_file(recorded, s, on_file, kept));
      book.resume_coefficients(kept);
    }
  } catch (const InputError& e) {
    return "cannot resume: " + e.message();
  }
  book.save();
  return {};
}

}  // namespace

int run_in_groups(RunBookkeeping& book, int world_rank, int world_size, const RunSettings& s) {
  // A group meets a bad table or a failed fit on its own, while the others work on: the whole
  // run ends at once with the message (RunBookkeeping::Drive::groups).
  const int group_size = s.group_size > 0 ? s.group_size : world_size;
  const int years = year_count(s);

  book.open(GroupLayout{world_size, group_size, world_size / group_size});
  // Every table of the run is read and checked before the first year, by the whole world.
  const PreflightResult checked = book.check_inputs();
  if (!checked.ok) return 1;

  // The replications already done, per year: what world process 0 found on file.
  std::vector<std::vector<ResultRow>> on_file(static_cast<std::size_t>(years));
  std::vector<std::vector<DetailRow>> detail_on_file;
  std::vector<int> done(static_cast<std::size_t>(years), 0);
  int stop = 0;
  if (world_rank == 0) {
    const std::string reason = prepare_folder(s, checked, book, on_file, detail_on_file);
    if (!reason.empty()) {
      std::cerr << "Error: " << reason << "\n" << std::flush;
      stop = 1;
    }
    for (int k = 0; k < years; ++k) done[k] = static_cast<int>(on_file[k].size());
  }
  MPI_Bcast(&stop, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (stop != 0) return 1;
  MPI_Bcast(done.data(), years, MPI_INT, 0, MPI_COMM_WORLD);

  ProcessGroups groups(world_rank, world_size, group_size);
  const WorkList items = work_list(s, done);
  std::optional<OrderedResults> results;
  std::optional<ProgressDisplay> progress;
  std::int64_t on_file_count = 0;
  for (int d : done) on_file_count += d;
  const auto record_progress = [&] {
    if (progress) progress->update(on_file_count + results->received());
  };
  if (world_rank == 0) {
    book.start_results_table();
    book.resume_rows(std::move(on_file), std::move(detail_on_file));
    results.emplace(s, items, std::cout, book);
    if (s.progress) {
      progress.emplace(std::cerr, s.bootstrap ? "replications" : "years",
                       on_file_count + static_cast<std::int64_t>(items.size()), on_file_count);
      book.attach_progress(&*progress);
    }
  }

  GroupWorker worker(s, groups, checked);
  WorkQueue queue(groups, items.size());
  ResultPost post;
  for (std::int64_t number = queue.next(); number >= 0; number = queue.next()) {
    FinishedItem finished = worker.run(number, items[number]);
    if (world_rank == 0) {
      results->add(finished);
      while (std::optional<FinishedItem> arrived = ResultPost::poll()) results->add(*arrived);
      record_progress();
    } else if (groups.leads_group()) {
      post.send(finished);
    }
  }
  if (world_rank == 0) {
    while (!results->complete()) {
      results->add(ResultPost::receive());
      record_progress();
    }
    book.finish();
    if (progress) progress->finish();
    book.attach_progress(nullptr);
  }
  return 0;
}
