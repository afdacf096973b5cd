/*
 * Decides whether an earlier run can be continued and how many of its bootstrap rows carry over.
 * The record is loaded and range-checked first, since later steps cast its years and counts. The
 * comparison of settings and input tables returns its findings as lines of text, while unusable
 * files raise InputError. The bootstrap files are then read into one slot per year, slot k being
 * start_year + k, and a last step checks those slots against the record's counts and digests and
 * cuts them to the counted rows.
 */
#include "run/record/Resume.h"

#include <climits>
#include <filesystem>
#include <string>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/ResultRows.h"
#include "data/SaveData.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "run/record/BootstrapFileDigest.h"
#include "run/record/RecordNumbers.h"
#include "run/record/RunRecord.h"
#include "run/settings/RunSettings.h"

namespace {

// The values a resumed run must share with the one it continues, and how to name them.
struct Compared {
  // A JSON pointer, looked up in both records, so values nested in different sections go through
  // the same loop.
  const char* pointer;
  const char* name;
};
// The order here is the order in which differences are listed. A key absent from both records is
// passed over, but one that just the current record has is reported, so a new entry here makes
// records written without that key differ.
constexpr Compared kCompared[] = {
    {"/settings/gender", "gender (-gender)"},
    {"/settings/start_year", "first year (-startyear)"},
    {"/settings/end_year", "last year (-endyear)"},
    {"/settings/base_year", "base year (-baseyear)"},
    {"/settings/bootstrap", "bootstrap (-bootstrap)"},
    {"/settings/iterations", "iterations (-iterations)"},
    {"/settings/seed", "seed (-seed)"},
    {"/settings/weights_column", "survey weights column (-weights)"},
    {"/settings/wage_weights", "weighted wage regression (-wageweights)"},
    {"/settings/cluster_column", "cluster column (-cluster)"},
    {"/settings/strata_column", "stratum column (-strata)"},
    {"/settings/replicate_weights", "replicate weights (-repweights)"},
    {"/settings/replicate_variance", "replicate variance formula (-repvariance)"},
    {"/settings/integrate", "integrated PIT values (-integrate)"},
    {"/settings/base_centring", "base-year centring of the counterfactuals (-basecentring)"},
    {"/settings/order", "order of the chain (-order)"},
    {"/settings/detail", "detailed decomposition (-detail)"},
    {"/settings/split", "participation/hours split (-split)"},
    {"/layout/group_size", "processes per group (-groupsize)"},
    {"/program/version", "program version"},
};

std::string shown(const nlohmann::json& value) { return value.is_null() ? "none" : value.dump(); }

// The input tables of a record by year.
std::map<int, nlohmann::json> inputs_by_year(const nlohmann::json& record) {
  std::map<int, nlohmann::json> by_year;
  const auto inputs = record.find("inputs");
  if (inputs == record.end() || !inputs->is_array()) return by_year;
  for (const nlohmann::json& table : *inputs) {
    if (!table.is_object() || !table.contains("year")) continue;
    // An unusable year skips the table instead of raising, and the range check makes the cast to
    // int exact.
    if (const auto year = whole_number_in(table["year"], INT_MIN, INT_MAX)) {
      by_year[static_cast<int>(*year)] = table;
    }
  }
  return by_year;
}

}  // namespace

std::vector<std::string> resume_differences(const nlohmann::json& recorded,
                                            const nlohmann::json& current) {
  std::vector<std::string> differences;
  for (const Compared& c : kCompared) {
    const nlohmann::json::json_pointer at(c.pointer);
    // Presence is settled before either record is indexed, because a const JSON value must not be
    // indexed at a path it lacks.
    const bool had = recorded.contains(at);
    const bool has = current.contains(at);
    if (!had && !has) continue;
    if (!had) {
      differences.push_back(std::string(c.name) + ": not in the record, " + shown(current[at]) +
                            " now");
    } else if (!has || recorded[at] != current[at]) {
      // Reached when the value is gone now or differs. With seed 7 recorded and 8 given, the line
      // reads "seed (-seed): 7 in the record, 8 now".
      differences.push_back(std::string(c.name) + ": " + shown(recorded[at]) + " in the record, " +
                            (has ? shown(current[at]) : "none") + " now");
    }
  }
  const std::map<int, nlohmann::json> before = inputs_by_year(recorded);
  // The lookup runs from the current tables to the recorded ones, so a table that just the earlier
  // record lists adds no line here.
  for (const auto& [year, table] : inputs_by_year(current)) {
    // The path serves to name the table in messages and is not compared itself, so the same bytes
    // under another path make no difference. Without a path the year stands in.
    const std::string path = table.value("path", std::to_string(year));
    const auto old = before.find(year);
    if (old == before.end()) {
      differences.push_back("input table " + path + ": not in the record");
    } else if (old->second.value("bytes", nlohmann::json()) !=
               table.value("bytes", nlohmann::json())) {
      // Size is tested before the checksum, so a table that grew or shrank gets this one line and
      // not a second about its contents.
      differences.push_back(
          "input table " + path + ": " + shown(old->second.value("bytes", nlohmann::json())) +
          " bytes in the record, " + shown(table.value("bytes", nlohmann::json())) + " now");
    } else if (old->second.value("sha256", std::string()) != table.value("sha256", std::string())) {
      // Catches edits that leave the size alone, such as one digit replaced by another.
      differences.push_back("input table " + path + ": its contents have changed (SHA-256 " +
                            old->second.value("sha256", std::string()) + " in the record, " +
                            table.value("sha256", std::string()) + " now)");
    }
  }
  return differences;
}

nlohmann::json read_run_record(const std::string& path) {
  // Read as the tables are: without waiting on a FIFO, and only from a regular file.
  std::string text;
  try {
    text = LoadData::ReadFile(path);
  } catch (const IOException&) {
    throw InputError(path + ": no run record here, so the files beside it cannot be resumed");
  }
  // With exceptions switched off, broken JSON comes back as a discarded value, which the next test
  // turns into an InputError naming the file.
  nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (record.is_discarded() || !record.is_object() ||
      record.value("format", std::string()) != survey::kRunRecordFormat) {
    throw InputError(path + ": not a whole run record (damaged or cut short)");
  }
  // Runs once the record is known to be an object; after it, the years and counts can be converted
  // without a further range check.
  check_record_numbers(record, path);
  return record;
}

std::vector<std::vector<ResultRow>> replications_on_file(
    const RunSettings& s, const std::function<std::string(int year)>& file_of) {
  std::vector<std::vector<ResultRow>> on_file(static_cast<std::size_t>(year_count(s)));
  for (int k = 0; k < year_count(s); ++k) {
    const int year = s.start_year + k;
    const std::string name = file_of(year);
    // A missing file leaves the year's slot empty and is no error yet: whether the year needs one
    // depends on the record's count, which keep_recorded_replications looks at.
    if (!std::filesystem::exists(name)) continue;
    std::string bytes;
    try {
      bytes = LoadData::ReadFile(name);
    } catch (const IOException&) {
      throw InputError(name + ": cannot be read");
    }
    const Matrix table = LoadData::Parse(bytes, name);  // InputError when not a whole table
    // Fewer rows than iterations are accepted, since a stopped run leaves a partial file; with 100
    // iterations, 40 rows pass and 101 do not.
    if (!result_rows_fault(table, {.year = year}).empty() || table.rows() > s.iterations) {
      throw InputError(name + ": not a bootstrap file of " + std::to_string(year) +
                       " (expected at most " + std::to_string(s.iterations) +
                       " rows of 6 values starting with the year, found " +
                       std::to_string(table.rows()) + " x " + std::to_string(table.cols()) + ")");
    }
    // The writer's exact text: a number cut short, a changed spacing or a value written in
    // another form is not a file this program wrote.
    if (SaveData::Format(table, table.rows(), table.cols()) != bytes) {
      throw InputError(name + ": not laid out as this program writes its bootstrap files (" +
                       "edited or damaged)");
    }
    on_file[k] = result_rows(table);
  }
  return on_file;
}

// Returns the number of replications kept per year and trims on_file in place, so that afterwards
// on_file[k] holds exactly kept[k] rows. It expects the slots as replications_on_file fills them,
// with slot 0 for start_year.
std::vector<int> keep_recorded_replications(const nlohmann::json& recorded, const RunSettings& s,
                                            std::vector<std::vector<ResultRow>>& on_file,
                                            const std::function<std::string(int year)>& file_of,
                                            std::ostream& notes) {
  std::vector<int> kept(on_file.size(), 0);
  for (std::size_t k = 0; k < on_file.size(); ++k) {
    const int year = s.start_year + static_cast<int>(k);
    const int counted = recorded_replications(recorded, year);
    const int rows = static_cast<int>(on_file[k].size());
    const std::string name = file_of(year);
    // An absent file and one without rows both arrive as an empty slot, so the file system is
    // asked again to give the clearer message. A year with no counted replications needs no file.
    if (counted > 0 && !std::filesystem::exists(name)) {
      throw InputError(name + ": missing; the run record counts " + std::to_string(counted) +
                       " replications of " + std::to_string(year) + " in it");
    }
    if (counted > rows) {
      throw InputError(name + ": not the bootstrap file the run record counts: it holds " +
                       std::to_string(rows) + " replications, the record counts " +
                       std::to_string(counted));
    }
    if (counted > 0) {
      const std::string expected = recorded_bootstrap_sha256(recorded, year);
      // The digest covers just the counted rows, because the file may have gained rows after the
      // record was last saved. With 50 counted and 53 on file, rows 1 to 50 must match and the
      // other three play no part.
      const std::string found =
          bootstrap_file_sha256(on_file[k], static_cast<std::size_t>(counted));
      if (found != expected) {
        throw InputError(name + ": not the bootstrap file the run record counts: its first " +
                         std::to_string(counted) + " replications have SHA-256 " + found +
                         ", the record's are " + (expected.empty() ? "not given" : expected) +
                         " (edited, damaged, or the file of another run)");
      }
    }
    if (counted < rows) {
      // Numbered from one: with 50 counted of 53, the note names replications 51 to 53.
      notes << "Note: " << name << ": replications " << counted + 1 << " to " << rows
            << " are run again, since the run was stopped before the run record counted them\n";
      // The uncounted rows go after the digest check has accepted the ones before them. When the
      // record counts none, the whole slot is emptied and the year starts afresh.
      on_file[k].resize(static_cast<std::size_t>(counted));
    }
    kept[k] = counted;
  }
  return kept;
}
