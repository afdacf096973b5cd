#include "report/inputs/RunRecord.h"

#include <filesystem>

#include "data/LoadData.h"

namespace {

// A path of the record made usable from the working directory: relative paths are taken from the
// record's folder.
std::string beside_record(const std::string& record_path, const std::string& output) {
  const std::filesystem::path p(output);
  if (p.is_absolute()) return output;
  const std::filesystem::path folder = std::filesystem::path(record_path).parent_path();
  return (folder / p).lexically_normal().string();
}

void place_beside(std::map<int, std::string>& files, const std::string& path) {
  for (auto& [year, file] : files) file = beside_record(path, file);
}

}  // namespace

RunRecord report_record(const std::string& text, const std::string& path) {
  RunRecord record = parse_run_record(text, path);
  if (!record.results.empty()) record.results = beside_record(path, record.results);
  place_beside(record.bootstrap_files, path);
  place_beside(record.coefficient_files, path);
  place_beside(record.detail_files, path);
  return record;
}

RunRecord read_run_record(const std::string& path) {
  // As the table reader opens its files: a FIFO or device is refused at once instead of waited on.
  return report_record(LoadData::ReadFile(path), path);
}

namespace {

// A gap run's record names the gender of every table; the base side's are the other gender's.
bool of_base_side(const RunRecord& record, const RecordInput& input) {
  return record.gap && input.gender && record.gender && *input.gender != *record.gender;
}

}  // namespace

std::map<int, RecordInput> inputs_by_year(const RunRecord& record) {
  std::map<int, RecordInput> by_year;
  for (const RecordInput& input : record.inputs) {
    if (!of_base_side(record, input)) by_year[input.year] = input;
  }
  return by_year;
}

std::map<int, RecordInput> base_side_inputs_by_year(const RunRecord& record) {
  std::map<int, RecordInput> by_year;
  for (const RecordInput& input : record.inputs) {
    if (of_base_side(record, input)) by_year[input.year] = input;
  }
  return by_year;
}

std::vector<std::string> detail_group_names(const RunRecord& record) {
  std::vector<std::string> names;
  for (const RecordDetailGroup& group : record.detail_groups) names.push_back(group.name);
  return names;
}
