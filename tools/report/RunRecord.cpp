#include "RunRecord.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data/InputError.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"

namespace {

using nlohmann::json;

// Reads the fields of one JSON object, naming the object's place in messages.
class Fields {
 public:
  Fields(const json* object, std::string where, const std::string& path)
      : object_(object), where_(std::move(where)), path_(path) {}

  // The field's value, or nullptr when it is absent or null.
  const json* find(const char* key) const {
    if (object_ == nullptr || !object_->is_object()) return nullptr;
    const auto it = object_->find(key);
    if (it == object_->end() || it->is_null()) return nullptr;
    return &*it;
  }

  Fields object(const char* key) const {
    const json* value = find(key);
    if (value != nullptr && !value->is_object()) wrong(key, "an object");
    return Fields(value, name(key), path_);
  }

  std::optional<int> whole(const char* key) const {
    const json* value = find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_number_integer()) wrong(key, "a whole number");
    return value->get<int>();
  }

  std::optional<bool> boolean(const char* key) const {
    const json* value = find(key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_boolean()) wrong(key, "true or false");
    return value->get<bool>();
  }

  std::string text(const char* key) const {
    const json* value = find(key);
    if (value == nullptr) return "";
    if (!value->is_string()) wrong(key, "a text");
    return value->get<std::string>();
  }

  std::vector<std::string> texts(const char* key) const {
    const json* value = find(key);
    std::vector<std::string> out;
    if (value == nullptr) return out;
    if (!value->is_array()) wrong(key, "a list of texts");
    for (const json& item : *value) {
      if (!item.is_string()) wrong(key, "a list of texts");
      out.push_back(item.get<std::string>());
    }
    return out;
  }

  const json* array(const char* key) const {
    const json* value = find(key);
    if (value != nullptr && !value->is_array()) wrong(key, "a list");
    return value;
  }

  std::string name(const char* key) const { return where_.empty() ? key : where_ + "." + key; }

  [[noreturn]] void wrong(const char* key, const char* expected) const {
    throw InputError(path_ + ": " + name(key) + " is not " + expected);
  }

 private:
  const json* object_;
  std::string where_;
  const std::string& path_;
};

// A path of the record made usable from the working directory: relative paths are taken from the
// record's folder.
std::string beside_record(const std::string& record_path, const std::string& output) {
  const std::filesystem::path p(output);
  if (p.is_absolute()) return output;
  const std::filesystem::path folder = std::filesystem::path(record_path).parent_path();
  return (folder / p).lexically_normal().string();
}

int year_key(const std::string& key, const std::string& path) {
  int year = 0;
  if (key.empty() || key.size() > 6)
    throw InputError(path + ": outputs.bootstrap has the key \"" + key + "\", not a year");
  for (char c : key) {
    if (c < '0' || c > '9') {
      throw InputError(path + ": outputs.bootstrap has the key \"" + key + "\", not a year");
    }
    year = year * 10 + (c - '0');
  }
  return year;
}

}  // namespace

RunRecord parse_run_record(const std::string& text, const std::string& path) {
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& e) {
    throw InputError(path + ": not a run record (" + e.what() + ")");
  }
  if (!document.is_object()) throw InputError(path + ": not a run record (no JSON object)");
  const Fields top(&document, "", path);
  const std::string format = top.text("format");
  if (!format.empty() && format != survey::kRunRecordFormat) {
    throw InputError(path + ": not a run record (format \"" + format + "\")");
  }

  RunRecord record;
  record.path = path;
  record.program_version = top.object("program").text("version");
  record.status = top.text("status");

  const Fields settings = top.object("settings");
  record.gender = settings.whole("gender");
  record.start_year = settings.whole("start_year");
  record.end_year = settings.whole("end_year");
  record.base_year = settings.whole("base_year");
  record.bootstrap = settings.boolean("bootstrap");
  record.iterations = settings.whole("iterations");
  record.order = settings.whole("order");
  if (const json* detail = top.object("detail").find("groups")) {
    if (!detail->is_array()) throw InputError(path + ": detail.groups is not a list");
    for (const json& group : *detail) {
      if (!group.is_object() || !group.contains("name") || !group["name"].is_string()) {
        throw InputError(path + ": detail.groups holds an entry without a name");
      }
      record.detail_groups.push_back(group["name"].get<std::string>());
    }
  }

  const Fields weighting = top.object("weighting");
  record.survey_weights = weighting.text("survey_weights");
  record.bootstrap_weights = weighting.text("bootstrap_weights");
  record.wage_regression = weighting.text("wage_regression");
  record.units = top.text("units");
  record.pit_mode = top.object("pit_values").text("mode");

  const Fields outputs = top.object("outputs");
  const std::string results = outputs.text("results");
  if (!results.empty()) record.results = beside_record(path, results);
  if (const json* files = outputs.find("bootstrap")) {
    if (!files->is_object()) outputs.wrong("bootstrap", "an object");
    for (const auto& [key, value] : files->items()) {
      if (!value.is_string()) {
        throw InputError(path + ": outputs.bootstrap." + key + " is not a text");
      }
      record.bootstrap_files[year_key(key, path)] = beside_record(path, value.get<std::string>());
    }
  }

  if (const json* files = outputs.find("detail")) {
    if (!files->is_object()) outputs.wrong("detail", "an object");
    for (const auto& [key, value] : files->items()) {
      if (!value.is_string()) throw InputError(path + ": outputs.detail." + key + " is not a text");
      record.detail_files[year_key(key, path)] = beside_record(path, value.get<std::string>());
    }
  }

  if (const json* years = top.array("years")) {
    for (std::size_t i = 0; i < years->size(); ++i) {
      const std::string where = "years[" + std::to_string(i) + "]";
      const json& item = (*years)[i];
      if (!item.is_object()) throw InputError(path + ": " + where + " is not an object");
      const Fields year(&item, where, path);
      const std::optional<int> number = year.whole("year");
      if (!number) throw InputError(path + ": " + where + ".year is missing");
      RecordYear& entry = record.years[*number];
      entry.flags = year.texts("flags");
      entry.flagged = year.boolean("flagged").value_or(false) || !entry.flags.empty();
      const Fields bootstrap = year.object("bootstrap");
      entry.replications = bootstrap.whole("replications");
      entry.flagged_replications = bootstrap.whole("flagged_replications");
    }
  }
  return record;
}

RunRecord read_run_record(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IOException(path);
  std::ostringstream text;
  text << in.rdbuf();
  return parse_run_record(text.str(), path);
}
