/*
 * Decides whether a recorded run still matches the files on disk, and words the note of a resumed
 * run. finished_run_changed goes through the inputs, the results file and the bootstrap files in
 * that order and returns the first difference as text; an empty text means that none was found.
 */
#include "run/record/FinishedRun.h"

#include <filesystem>

#include "data/InputError.h"
#include "data/ResultRows.h"
#include "foundation/IOException.h"
#include "foundation/Sha256.h"
#include "run/record/KeptFileDigest.h"

namespace {

namespace fs = std::filesystem;

// An output path of the record, relative to the record's folder.
std::string beside(const std::string& record_path, const std::string& name) {
  // For a record "out/run.json", the name "../b.txt" becomes "b.txt"; an absolute name is returned
  // untouched.
  const fs::path p(name);
  if (p.is_absolute()) return name;
  return (fs::path(record_path).parent_path() / p).lexically_normal().string();
}

bool is_file(const std::string& path) {
  // The overload with an error code does not throw for a path that cannot be examined; such a path
  // counts as no file.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

std::string finished_run_changed(const RunRecord& recorded, const std::string& record_path) {
  if (recorded.inputs.empty()) return record_path + " lists no input tables";
  for (const RecordInput& input : recorded.inputs) {
    if (input.path.empty() || input.sha256.empty()) {
      return record_path + " lists an input table without digest";
    }
    // Input paths are used as recorded, not resolved against the record's folder as the output
    // names below are.
    if (!is_file(input.path)) return input.path + " is not there";
    try {
      const std::string now = sha256_file_hex(input.path);
      if (now != input.sha256) {
        return input.path + " changed since the run (SHA-256 " + now + ", then " + input.sha256 +
               ")";
      }
    } catch (const IOException&) {
      return input.path + " cannot be read";
    }
  }
  if (!recorded.results.empty() && !is_file(beside(record_path, recorded.results))) {
    return beside(record_path, recorded.results) + " is not there";
  }
  if (recorded.bootstrap_files.empty()) return record_path + " lists no bootstrap files";
  for (const auto& [year, name] : recorded.bootstrap_files) {
    const std::string path = beside(record_path, name);
    const RecordYear* entry = year_of(recorded, year);
    // A year without an entry expects 0 replications and an empty digest. A SHA-256 text is never
    // empty, so such a file is always reported.
    const int counted = entry != nullptr ? entry->replications.value_or(0) : 0;
    const std::string digest = entry != nullptr ? entry->bootstrap_sha256 : std::string();
    try {
      const std::vector<ResultRow> rows =
          read_result_rows(path, {.year = year, .distinct_years = false});
      // The digest covers all rows read, not just the counted ones, so the file must hold exactly
      // the recorded replications and none beyond them.
      if (static_cast<int>(rows.size()) != counted ||
          bootstrap_file_sha256(rows, rows.size()) != digest) {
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
    // kept[k] belongs to the year start_year + k. With 200 iterations from 2010 and kept counts
    // 200 and 150, the text is "2010: 200 of 200, 2011: 150 of 200" and 50 are left to run.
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
