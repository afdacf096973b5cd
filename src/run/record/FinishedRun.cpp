#include "run/record/FinishedRun.h"

#include <filesystem>

#include "data/InputError.h"
#include "data/ResultRows.h"
#include "foundation/IOException.h"
#include "foundation/Sha256.h"
#include "run/record/BootstrapFileDigest.h"
#include "run/record/RunRecord.h"

namespace {

namespace fs = std::filesystem;

// An output path of the record, relative to the record's folder.
std::string beside(const std::string& record_path, const std::string& name) {
  const fs::path p(name);
  if (p.is_absolute()) return name;
  return (fs::path(record_path).parent_path() / p).lexically_normal().string();
}

bool is_file(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

std::string finished_run_changed(const nlohmann::json& recorded, const std::string& record_path) {
  const auto inputs = recorded.find("inputs");
  if (inputs == recorded.end() || !inputs->is_array() || inputs->empty()) {
    return record_path + " lists no input tables";
  }
  for (const nlohmann::json& input : *inputs) {
    const std::string path = input.value("path", std::string());
    const std::string digest = input.value("sha256", std::string());
    if (path.empty() || digest.empty()) return record_path + " lists an input table without digest";
    if (!is_file(path)) return path + " is not there";
    try {
      const std::string now = sha256_file_hex(path);
      if (now != digest)
        return path + " changed since the run (SHA-256 " + now + ", then " + digest + ")";
    } catch (const IOException&) {
      return path + " cannot be read";
    }
  }
  const auto outputs = recorded.find("outputs");
  if (outputs == recorded.end() || !outputs->is_object()) return record_path + " lists no outputs";
  if (const auto results = outputs->find("results");
      results != outputs->end() && results->is_string() &&
      !is_file(beside(record_path, results->get<std::string>()))) {
    return beside(record_path, results->get<std::string>()) + " is not there";
  }
  const auto files = outputs->find("bootstrap");
  if (files == outputs->end() || !files->is_object())
    return record_path + " lists no bootstrap files";
  for (const auto& [key, value] : files->items()) {
    if (!value.is_string()) return record_path + " lists a bootstrap file that is no name";
    const std::string path = beside(record_path, value.get<std::string>());
    int year = 0;
    try {
      year = std::stoi(key);
    } catch (const std::exception&) {
      return record_path + " lists a bootstrap file under \"" + key + "\", not a year";
    }
    const int counted = recorded_replications(recorded, year);
    try {
      const std::vector<ResultRow> rows =
          read_result_rows(path, {.year = year, .distinct_years = false});
      if (static_cast<int>(rows.size()) != counted ||
          bootstrap_file_sha256(rows, rows.size()) != recorded_bootstrap_sha256(recorded, year)) {
        return path + " is not the file of " + std::to_string(counted) +
               " replications the record counts";
      }
    } catch (const IOException&) {
      return path + " is not there";
    } catch (const InputError&) {
      return path + " is not a whole bootstrap file";
    }
  }
  return {};
}

std::string resumed_note(const RunSettings& s, const std::vector<int>& kept,
                         const std::string& record_path) {
  std::string years;
  long long to_run = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    years += (k == 0 ? "" : ", ") + std::to_string(s.start_year + static_cast<int>(k)) + ": " +
             std::to_string(kept[k]) + " of " + std::to_string(s.iterations);
    to_run += s.iterations - kept[k];
  }
  const std::string option = "-resume " + std::to_string(s.resume_option);
  if (to_run == 0) {
    return "Note: " + option + ": " + record_path +
           " describes a finished run; every replication is on file (" + years +
           "), so only the point estimates are run again and the bootstrap files stay as they "
           "are";
  }
  return "Note: " + option + ": kept from " + record_path + " the replications on file (" + years +
         "); " + std::to_string(to_run) + " to run";
}
