#include "run/keeper/RunBookkeeping.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "data/InputError.h"
#include "data/ResultRows.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "foundation/MpiSession.h"
#include "foundation/RuntimeException.h"
#include "foundation/StopSignals.h"
#include "run/record/ImportRoles.h"
#include "run/record/OutputFolder.h"
#include "run/settings/Comparison.h"
#include "run/settings/OutputFiles.h"
#include "schema/RecordKeys.h"

namespace {

// Under a lock of the writing section: a stop (StopSignals.h) finds the record and the files as
// they were before or after the step, never half changed.
using Quiet = std::lock_guard<std::recursive_mutex>;

// A thin hours category: fewer than this share of a table's rows lie at or above the threshold.
// A threshold logit with so few events at the top of the hours distribution often stops at the
// iteration limit or with weak convergence only.
constexpr double kThinShare = 0.05;
// The most weeks a year (a cap c on weekly hours keeps every row's hours at most 52 c / 100).
constexpr int kWeeksInYear = 52;

std::string side_flag(int threshold, const char* side) {
  return "threshold logit " + std::to_string(threshold) + " of the " + side +
         " side: iteration limit";
}

}  // namespace

RunBookkeeping::RunBookkeeping(const RunSettings& settings, std::vector<std::string> command_line,
                               int world_rank, Drive drive)
    : settings_(settings),
      command_line_(std::move(command_line)),
      world_rank_(world_rank),
      drive_(drive),
      bootstrap_rows_(static_cast<std::size_t>(std::max(year_count(settings), 0))),
      detail_points_(bootstrap_rows_.size()),
      detail_rows_(bootstrap_rows_.size()) {
  if (world_rank_ == 0) {
    stop_signals::set_handler([this](int signal) { stopped(signal); });
  } else {
    // The launcher ends the whole group as soon as one process ends; the others wait, so that
    // world process 0 has the time to mark its record and say what is saved.
    stop_signals::set_handler([](int) { std::this_thread::sleep_for(std::chrono::seconds(5)); });
  }
}

RunBookkeeping::~RunBookkeeping() { stop_signals::set_handler({}); }

void RunBookkeeping::stopped(int signal) {
  // On the stop's own thread, with the writing section held: nothing changes under it.
  if (progress_ != nullptr) std::cerr << "\n";
  std::string note = std::string("Stopped by ") + stop_signals::signal_name(signal) + ". ";
  if (!owns_record_ || !record_) {
    note += "The run had not begun its first year; it wrote nothing";
    if (record_existed_) note += " (the run record in the folder is left as it was)";
    note += ".";
  } else {
    record_->mark_interrupted();
    note += "Saved: ";
    note += results_table_ ? results_table_->saved_years() : std::string("no year is saved yet");
    if (settings_.bootstrap) {
      const std::string saved = replications_saved(record_->record());
      note += "; bootstrap replications " + (saved.empty() ? std::string("none") : saved) + ". " +
              record_->path() +
              " is marked \"interrupted\"; the same command with -resume 1 continues the run.";
    } else {
      note += ". " + record_->path() + " is marked \"interrupted\".";
    }
  }
  // The note first: the launcher may end this process soon after it ends another.
  std::cerr << note << "\n" << std::flush;
  if (owns_record_ && record_) {
    try {
      record_->save();
    } catch (const IOException&) {
    }
  }
}

void RunBookkeeping::warn(const std::string& line) {
  if (progress_ != nullptr) progress_->clear();
  std::cerr << line << "\n";
}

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
  const Quiet quiet(stop_signals::writing());
  if (!record_) return;
  // Before the run wrote its own record, one in the folder is left as it was; without one, the
  // failed start is recorded.
  if (!owns_record_ && (record_existed_ || settings_.resume)) return;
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
  const Quiet quiet(stop_signals::writing());
  const std::string path = output_path(settings_, survey::run_record_name(settings_.gender));
  record_existed_ = std::filesystem::exists(path);
  record_.emplace(path, settings_, command_line_, layout);
  // The record in the folder stays as it is until this run writes its own (just before its
  // first year): a resumed run's predecessor is still the one to resume until its files are
  // found to be this run's, and a run that fails its checks has nothing to record over it.
  owns_record_ = false;
  if (settings_.bootstrap) coefficients_.emplace(settings_);
}

PreflightResult RunBookkeeping::check_inputs() {
  PreflightResult checked =
      preflight(table_paths(settings_), rule_options(settings_),
                directory_hint(settings_.directory), MPI_COMM_WORLD, std::cerr);
  if (!checked.ok) save_failed();
  if (checked.ok && !settings_.folder_note.empty())
    std::cerr << settings_.folder_note << "\n" << std::flush;
  return checked;
}

void RunBookkeeping::note_input(int year, const TableSummary& t, int gender) {
  const Quiet quiet(stop_signals::writing());
  if (record_) record_->add_input({year, t.path, t.bytes, t.sha256, t.rows, t.cols, gender});
}

void RunBookkeeping::note_inputs(const PreflightResult& checked) {
  for (const RunTable& table : run_tables(settings_)) {
    note_input(table.year, summary_of(checked, table.path), table.gender);
  }
  note_import_metadata();
}

void RunBookkeeping::note_import_metadata() {
  if (!record_) return;
  const std::filesystem::path folder =
      std::filesystem::path(input_path(settings_, settings_.base_year)).parent_path();
  const std::string path =
      (folder.empty() ? std::filesystem::path("import.json") : folder / "import.json").string();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return;
  if (!std::filesystem::is_regular_file(status)) {
    // A FIFO would block the run on opening; a folder has no text.
    warn("Warning: " + path + ": not a regular file (" +
         (std::filesystem::is_directory(status) ? "a folder" : "a FIFO, socket or device") +
         "), so it is not read as the import's metadata nor copied into the run record");
    return;
  }
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  const nlohmann::ordered_json metadata = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (metadata.is_discarded() || !metadata.is_object() || !metadata.contains(key::tables) ||
      !metadata[key::tables].is_array()) {
    warn("Warning: " + path + ": not the metadata of an import; it is not copied into the run " +
         "record");
    return;
  }
  if (const std::string fault = import_metadata_fault(metadata); !fault.empty()) {
    warn("Warning: " + path + ": " + fault +
         " (not what the importer writes); it is not copied into the run record");
    return;
  }
  // The tables are recognised by their contents, wherever they were copied.
  std::set<std::string> described;
  for (const auto& table : metadata[key::tables]) {
    if (table.is_object() && table.contains(key::sha256) && table[key::sha256].is_string()) {
      described.insert(table[key::sha256].get<std::string>());
    }
  }
  for (const RecordInput& input : record_->record().inputs) {
    if (described.count(input.sha256) == 0) {
      warn("Note: " + path + " does not describe " + input.path +
           " (another import, or a table changed since); it is not copied into the run record");
      return;
    }
  }
  {
    const Quiet quiet(stop_signals::writing());
    record_->set_import(metadata);
  }
  for (const std::string& w : import_role_warnings(metadata, settings_)) {
    warn("Warning: " + path + ": " + w);
  }
  const auto weight = metadata.find(key::weight);
  if (!settings_.weights_column && weight != metadata.end() && weight->is_object()) {
    const std::string variable = weight->value(key::variable, std::string("a survey weight"));
    const std::string column =
        weight->contains(key::column) ? (*weight)[key::column].dump() : std::string("C");
    warn("Warning: " + path + ": the tables carry the survey weight " + variable + " in column " +
         column + ", but -weights is not given, so every row weighs 1; add -weights " + column +
         " to use it");
  }
  std::cerr << std::flush;
}

void RunBookkeeping::save() {
  const Quiet quiet(stop_signals::writing());
  if (!record_) return;
  record_->save();
  owns_record_ = true;
}

void RunBookkeeping::start_results_table() {
  // With bootstrap the table holds the replications without draws, the point estimates.
  results_table_.emplace(output_path(settings_, survey::results_table_name(settings_.gender)),
                         settings_.start_year, year_count(settings_), world_rank_ == 0, false);
}

void RunBookkeeping::resume_rows(std::vector<std::vector<ResultRow>> bootstrap,
                                 std::vector<std::vector<DetailRow>> detail) {
  bootstrap.resize(bootstrap_rows_.size());
  detail.resize(detail_rows_.size());
  bootstrap_rows_ = std::move(bootstrap);
  detail_rows_ = std::move(detail);
}

void RunBookkeeping::point_estimate(int year, const Replication& point) {
  const Quiet quiet(stop_signals::writing());
  if (!record_) return;
  const std::size_t k = static_cast<std::size_t>(year - settings_.start_year);
  // The detail file is rewritten with the point estimate, before the record counts it.
  if (settings_.detail && k < detail_points_.size()) {
    detail_points_[k] = point.detail;
    write_detail_file(k);
  }
  record_->set_point_estimate(year, point);
}

void RunBookkeeping::replications_done(int year, const std::vector<Replication>& added) {
  const Quiet quiet(stop_signals::writing());
  if (!record_ || added.empty()) return;
  const std::size_t k = static_cast<std::size_t>(year - settings_.start_year);
  if (k >= bootstrap_rows_.size()) return;
  // The files first, then the record that counts their rows: a record never counts a replication
  // that a resumed run would not find.
  for (const Replication& r : added) bootstrap_rows_[k].push_back(r.row);
  save_result_rows(output_path(settings_, survey::bootstrap_file_name(settings_.gender, year)),
                   bootstrap_rows_[k]);
  if (settings_.detail) {
    for (const Replication& r : added) detail_rows_[k].push_back(r.detail);
    write_detail_file(k);
  }
  if (coefficients_) {
    coefficients_->add(year, added);
    record_->set_coefficient_file(year, coefficients_->name(year));
  }
  for (const Replication& r : added) record_->add_bootstrap_replication(year, r);
  record_->set_bootstrap_file(year, survey::bootstrap_file_name(settings_.gender, year));
  record_->save();
}

void RunBookkeeping::write_detail_file(std::size_t k) {
  const int year = settings_.start_year + static_cast<int>(k);
  const std::optional<DetailRow>& point = detail_points_[k];
  ::write_detail_file(settings_, year,
                      detail_table(year, point ? &*point : nullptr, detail_rows_[k]));
}

void RunBookkeeping::resume_coefficients(const std::vector<int>& kept) {
  if (!coefficients_ || !record_) return;
  coefficients_->resume(kept);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const int year = settings_.start_year + static_cast<int>(k);
    if (kept[k] > 0) record_->set_coefficient_file(year, coefficients_->name(year));
  }
}

void RunBookkeeping::year_done(int k, const ResultRow& row) {
  const Quiet quiet(stop_signals::writing());
  results_table_->year_done(k, row);
  if (!record_) return;
  if (results_table_->holds_a_year()) {
    record_->set_results_file(survey::results_table_name(settings_.gender));
  }
  const int year = settings_.start_year + k;
  warn_of_flags(year);
  std::cerr << std::flush;
  record_->save();
}

void RunBookkeeping::warn_of_flags(int year) {
  std::set<std::string> said;
  if (const Replication* point = record_->point_estimate(year)) {
    const struct {
      const SideDiagnostics& side;
      const char* name;
    } sides[] = {{point->year, "year"}, {point->base, "base"}};
    for (const auto& [side, name] : sides) {
      // above[m]: the rows at or above threshold m, those the side's sample does not count below
      // it (empty without a sample summary: the flags are then listed one by one).
      const std::vector<int>& below = side.sample.rows_below;
      std::vector<long> above;
      if (!below.empty()) {
        above.push_back(static_cast<long>(side.rows));
        for (const int b : below) above.push_back(static_cast<long>(side.rows) - b);
      }
      const double few = kThinShare * static_cast<double>(side.rows);
      std::vector<std::pair<int, long>> thin;
      for (std::size_t j = 0; j < side.fits.size(); ++j) {
        const int m = static_cast<int>(j) + 1;
        if (side.fits[j].outcome != MaxIterations && side.fits[j].outcome != WeakConvergence) {
          continue;
        }
        const long rows = static_cast<std::size_t>(m) < above.size() ? above[m] : 0;
        if (above.empty() || rows >= few) continue;
        thin.emplace_back(m, rows);
        said.insert(side_flag(m, name));
      }
      if (thin.empty()) continue;
      std::string list;
      for (const auto& [m, rows] : thin) {
        list += (list.empty() ? "" : ", ") + std::to_string(m) + ": " + std::to_string(rows);
      }
      // The cap on weekly hours that keeps K at the highest threshold with enough rows above it:
      // weeks x min(hours, c) / 100 is at most 52 c / 100.
      int enough = 0;
      for (std::size_t m = 1; m < above.size(); ++m) {
        if (above[m] >= few) enough = static_cast<int>(m);
      }
      const int cap = enough * 100 / kWeeksInYear;
      const std::string advice =
          cap >= 1
              ? "e.g. cap = " + std::to_string(cap) + ": K is then at most " +
                    std::to_string(cap * kWeeksInYear / 100) + ", and threshold " +
                    std::to_string(enough) + " is the highest that " +
                    std::to_string(static_cast<int>(kThinShare * 100)) + "% of the rows reach now"
              : "see the summary's 99th percentile of weekly hours";
      warn("Warning: year " + std::to_string(year) + ": " + std::to_string(thin.size()) +
           " threshold logit" + (thin.size() == 1 ? "" : "s") + " of the " + name +
           " side did not converge strongly (iteration limit or weak convergence) with few rows "
           "at or above the threshold (" +
           list + " of " + std::to_string(side.rows) +
           " rows): thin top hours categories; top-coding weekly hours in the import mapping "
           "removes them (" +
           advice + "), see docs/import.md, \"Thin top hours categories\"");
    }
  }
  for (const std::string& reason : record_->flags(year)) {
    if (said.count(reason) == 0) warn("Warning: year " + std::to_string(year) + ": " + reason);
  }
}

void RunBookkeeping::finish() {
  const Quiet quiet(stop_signals::writing());
  results_table_->finish();
  if (!record_) return;
  record_->set_results_file(survey::results_table_name(settings_.gender));
  record_->finish(true);
  record_->save();
  owns_record_ = false;
}
