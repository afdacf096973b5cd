#include "run/record/Resume.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "data/DetailFiles.h"
#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/ResultRows.h"
#include "data/SaveData.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "run/record/KeptFileDigest.h"
#include "run/settings/OutputFiles.h"
#include "schema/RecordKeys.h"

namespace {

// The values a resumed run must share with the one it continues besides the settings that
// kSettingFields marks as shared, and how to name them: the record's object and key of each.
struct Compared {
  const char* object;
  const char* field;
  const char* name;
};
constexpr Compared kAlsoCompared[] = {
    {key::settings, key::replicate_weights, "replicate weights (-repweights)"},
    {key::settings, key::replicate_variance, "replicate variance formula (-repvariance)"},
    {key::layout, key::group_size, "processes per group (-groupsize)"},
    {key::program, key::version, "program version"},
};

// Every value compared, in the order of the record.
std::vector<Compared> compared() {
  std::vector<Compared> all;
  for (const SettingField& f : kSettingFields) {
    if (f.shared != nullptr) all.push_back({key::settings, f.key, f.shared});
  }
  all.insert(all.end(), std::begin(kAlsoCompared), std::end(kAlsoCompared));
  return all;
}

std::string shown(const nlohmann::json& value) { return value.is_null() ? "none" : value.dump(); }

template <typename T>
std::string shown(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "none";
}

// The record as the one writer lays it out, read back as JSON (keys sorted), so that a value is
// named as the record file gives it.
nlohmann::json written(const RunRecord& record) {
  return nlohmann::json::parse(record_text(record));
}

// The input tables of a record by year and, in a gap run (which reads both genders' tables of a
// year), gender; 0 where the record names no gender (the last entry of a key listed twice).
using InputKey = std::pair<int, int>;
std::map<InputKey, RecordInput> inputs_by_year(const RunRecord& record) {
  std::map<InputKey, RecordInput> by_year;
  for (const RecordInput& input : record.inputs) {
    by_year[{input.year, input.gender.value_or(0)}] = input;
  }
  return by_year;
}

// The table of a kept file, read as the table reader reads it; InputError names the file.
Matrix kept_table(const std::string& path, const std::string& missing) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw InputError(path + ": " + missing);
  return LoadData().LoadTxt(path);  // InputError when not a whole table
}

// Refuses a kept file whose first `count` rows do not have the recorded digest. A record of a
// format before the digests (an empty `expected` and a version below 4) vouches for nothing.
void check_digest(const RunRecord& recorded, const std::string& path, const Matrix& table,
                  int count, const std::string& expected, const char* what) {
  if (expected.empty() && recorded.format_version.value_or(0) < 4) return;
  const std::string found = table_rows_sha256(table, count);
  if (found != expected) {
    throw InputError(path + ": not the " + what + " the run record counts: its first " +
                     std::to_string(count) + " rows have SHA-256 " + found + ", the record's are " +
                     (expected.empty() ? "not given" : expected) +
                     " (edited, damaged, or the file of another run)");
  }
}

}  // namespace

std::vector<std::string> resume_differences(const RunRecord& recorded_record,
                                            const RunRecord& current_record) {
  const nlohmann::json recorded = written(recorded_record);
  const nlohmann::json current = written(current_record);
  std::vector<std::string> differences;
  for (const Compared& c : compared()) {
    const nlohmann::json::json_pointer at(std::string("/") + c.object + "/" + c.field);
    const bool had = recorded.contains(at);
    const bool has = current.contains(at);
    if (!had && !has) continue;
    if (!had) {
      differences.push_back(std::string(c.name) + ": not in the record, " + shown(current[at]) +
                            " now");
    } else if (!has || recorded[at] != current[at]) {
      differences.push_back(std::string(c.name) + ": " + shown(recorded[at]) + " in the record, " +
                            (has ? shown(current[at]) : "none") + " now");
    }
  }
  const std::map<InputKey, RecordInput> before = inputs_by_year(recorded_record);
  for (const auto& [input_key, table] : inputs_by_year(current_record)) {
    const std::string path = table.path;
    const auto old = before.find(input_key);
    if (old == before.end()) {
      differences.push_back("input table " + path + ": not in the record");
    } else if (old->second.bytes != table.bytes) {
      differences.push_back("input table " + path + ": " + shown(old->second.bytes) +
                            " bytes in the record, " + shown(table.bytes) + " now");
    } else if (old->second.sha256 != table.sha256) {
      differences.push_back("input table " + path + ": its contents have changed (SHA-256 " +
                            old->second.sha256 + " in the record, " + table.sha256 + " now)");
    }
  }
  return differences;
}

RunRecord read_run_record(const std::string& path) {
  // Read as the tables are: without waiting on a FIFO, and only from a regular file.
  std::string text;
  try {
    text = LoadData::ReadFile(path);
  } catch (const IOException&) {
    throw InputError(path + ": no run record here, so the files beside it cannot be resumed");
  }
  const std::string damaged = path + ": not a whole run record (damaged or cut short)";
  if (!nlohmann::json::accept(text)) throw InputError(damaged);
  RunRecord record;
  try {
    record = parse_run_record(text, path);
  } catch (const InputError& e) {
    // Not an object, or a number beyond the range of a double: not a record this program wrote.
    if (e.message().rfind(path + ": not a run record", 0) == 0) throw InputError(damaged);
    throw;
  }
  if (record.format != kRunRecordFormat) throw InputError(damaged);
  return record;
}

std::vector<std::vector<ResultRow>> replications_on_file(
    const RunSettings& s, const std::function<std::string(int year)>& file_of) {
  std::vector<std::vector<ResultRow>> on_file(static_cast<std::size_t>(year_count(s)));
  for (int k = 0; k < year_count(s); ++k) {
    const int year = s.start_year + k;
    const std::string name = file_of(year);
    if (!std::filesystem::exists(name)) continue;
    std::string bytes;
    try {
      bytes = LoadData::ReadFile(name);
    } catch (const IOException&) {
      throw InputError(name + ": cannot be read");
    }
    const Matrix table = LoadData::Parse(bytes, name);  // InputError when not a whole table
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

std::vector<int> keep_recorded_replications(const RunRecord& recorded, const RunSettings& s,
                                            std::vector<std::vector<ResultRow>>& on_file,
                                            const std::function<std::string(int year)>& file_of,
                                            std::ostream& notes) {
  std::vector<int> kept(on_file.size(), 0);
  for (std::size_t k = 0; k < on_file.size(); ++k) {
    const int year = s.start_year + static_cast<int>(k);
    const int counted = recorded_replications(recorded, year);
    const int rows = static_cast<int>(on_file[k].size());
    const std::string name = file_of(year);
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
      const RecordYear* entry = year_of(recorded, year);
      const std::string expected = entry != nullptr ? entry->bootstrap_sha256 : std::string();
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
      notes << "Note: " << name << ": replications " << counted + 1 << " to " << rows
            << " are run again, since the run was stopped before the run record counted them\n";
      on_file[k].resize(static_cast<std::size_t>(counted));
    }
    kept[k] = counted;
  }
  return kept;
}

std::vector<KeptRows> kept_rows_on_file(const RunRecord& recorded, const RunSettings& s,
                                        std::vector<std::vector<ResultRow>> bootstrap,
                                        const std::vector<int>& kept) {
  std::vector<KeptRows> rows(kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    KeptRows& year_rows = rows[k];
    if (k < bootstrap.size()) year_rows.bootstrap = std::move(bootstrap[k]);
    const int count = kept[k];
    if (count == 0) continue;
    const int year = s.start_year + static_cast<int>(k);
    const RecordYear* entry = year_of(recorded, year);
    const std::string counts = "the run record counts " + std::to_string(count) +
                               " replications of " + std::to_string(year);

    const std::string coefficients = output_path(s, survey::coefficient_file_name(s.gender, year));
    const Matrix coefficient_table = kept_table(coefficients, "missing, but " + counts);
    if (coefficient_table.rows() < count) {
      throw InputError(coefficients + ": holds " + std::to_string(coefficient_table.rows()) +
                       " replications, but " + counts + " (the file is older than the record)");
    }
    check_digest(recorded, coefficients, coefficient_table, count,
                 entry != nullptr ? entry->coefficients_sha256 : std::string(),
                 "wage coefficient file");
    for (int i = 0; i < count; ++i) {
      year_rows.coefficients.emplace_back(coefficient_table.row(i),
                                          coefficient_table.row(i) + coefficient_table.cols());
    }

    if (!s.detail) continue;
    const std::string detail = output_path(s, survey::detail_file_name(s.gender, year));
    const Matrix detail_table = kept_table(detail, "missing, but " + counts + " (-detail 1)");
    // The point estimate's row, then the counted replications' rows.
    const int held = std::min(detail_table.rows(), count + 1);
    check_digest(recorded, detail, detail_table, count + 1,
                 entry != nullptr ? entry->detail_sha256 : std::string(), "detail file");
    year_rows.detail_has_point = held > 0 && detail_table(0, 1) == 0;
    for (int i = 0; i < held; ++i) {
      year_rows.detail.emplace_back(detail_table.row(i), detail_table.row(i) + detail_table.cols());
    }
  }
  return rows;
}
